// The type-flag bits an entity reports, which scene queries test against their include and exclude masks.
#pragma once

enum ETypeFlag : unsigned {
    ETF_Player = 0x1,       // the drone
    ETF_Pickup = 0x2,       // something the drone collects (bonuses, stars)
    ETF_Hostile = 0x4,      // an enemy that hurts the drone
    ETF_StickPoint = 0x8,   // an orbit point the drone can link to
    ETF_Entity = 0x10,      // every ordinary level object; the drawing views query with it
    ETF_Inactive = 0x20,    // out of play for now (suspended, taken, dying)
    ETF_SlideRamp = 0x40,   // a slide ramp piece
    ETF_Solid = 0x80,       // static level geometry
    ETF_StaticTree = 0x100, // never reported: in a query's include mask it adds the static tree to the search
    ETF_Mine = 0x200,       // a mine
    // 0x400 is not used.
    ETF_Rocket = 0x800,   // a homing rocket
    ETF_Station = 0x1000, // a rocket station
    ETF_Ramp = 0x2000,    // a ramp piece
};
