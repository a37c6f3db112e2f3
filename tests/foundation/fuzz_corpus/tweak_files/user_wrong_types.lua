Tweaks = { FuzzInt = 1000, FuzzText = 12, FuzzBool = "yes", FuzzFloat = {} }
