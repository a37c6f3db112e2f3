Tweaks = { FuzzInt = 
