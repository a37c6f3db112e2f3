Manifest={
{ Name="ship",HasFolder=true,NumFrames=2,Frames={0, 0, 1, 1, 30, 30,  30, 0, 0, 0, 32, 32,  },Def={FPS = 20, Type = PingPong, Org = {16, 16}, UserPoint0 = {3, 4},},Size = {32, 32}},
{ Name="no_data",HasFolder=false,NumFrames=1,Frames={0, 0, 0, 0, 8, 8,  },Def={},Size = {8, 8}},
};
