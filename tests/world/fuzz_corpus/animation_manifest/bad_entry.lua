Manifest={
{ Name="bad",HasFolder=true,NumFrames=0,Frames={},Def={FPS = 0, Type = 7, Use32Bit = true},Size = {0, 0}},
};
