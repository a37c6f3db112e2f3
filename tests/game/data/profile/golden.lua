Users =
{
	LastActive = 0;
	{
		Name = "A\"b\\c";
		LastCompleted = "level\"02";
		LastSelected = "line\010break";
		ScrollPos = 3;
		SelAndFireShowed = 1;
		Difficulty = 7;
		OpenedDoor = false;
		HelpShown = true;
		Enraged = false;
		GameComplete = true;
		{
			Level = "level01";
			Stars = 10;
			Creepers = 2;
			Mines = 1;
			Score = 12000;
			Time = 14000;
			Medal = 1;
		},
		{
			Level = "level02";
			Stars = 3;
			Creepers = 0;
			Mines = 0;
			Score = 500;
			Time = -1;
			Medal = 0;
		}
	},
	{
		Name = "Bea";
		LastCompleted = "";
		LastSelected = "";
		ScrollPos = 0;
		SelAndFireShowed = 0;
		Difficulty = 0;
		OpenedDoor = false;
		HelpShown = false;
		Enraged = false;
		GameComplete = false;
	}
};
DelUsers =
{
	{
		Name = "Gone";
		LastCompleted = "";
		LastSelected = "";
		ScrollPos = 0;
		SelAndFireShowed = 0;
		Difficulty = 4;
		OpenedDoor = true;
		HelpShown = false;
		Enraged = true;
		GameComplete = false;
	}
};
Hiscores =
{
	{
		Level = "level01";
		{
			Name = "A\"b\\c";
			Score = 12000;
		},
		{
			Name = "Bea";
			Score = 9000;
		}
	}
};
TimeHiscores =
{
	{
		Level = "level01";
		{
			Name = "A\"b\\c";
			Score = 14000;
		}
	}
};
LevelInfo =
{
	{
		Level = "level01";
		Creepers = 2;
		Time = 1500000;
		Mines = 1;
		Stars = 10;
	}
};