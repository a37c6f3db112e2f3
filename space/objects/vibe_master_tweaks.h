// The boss's tweakable values (group "VibeMaster"): one record for its behaviour, its drawn body and its pull
// of the caught stars, registered by the boss.
#pragma once

// Seconds, world units and units per second unless noted.
struct SVibeMasterTweaks {
    // The behaviour.
    float ToPlayerDist = 75.0f;
    float ToPlayerJumpDist = 160.0f;
    float TwitchFirst = 0.1f;
    float TwitchFirstAmp = 10.0f;
    float TwitchSecond = 0.5f;
    float TwitchTime = 1.0f;
    float Freq = 5.0f;
    float TwitchAlphaDecrement = 3.0f;
    float Depth3DAccel = 300.0f;
    float Radius = 400.0f;
    float SpawnR = 400.0f;
    float StandbySpeed = 80.0f;
    float ToChargingSpeed = 150.0f;
    float VelocityAccelerate = 150.0f;
    float DamageTime = 5.0f;
    float PostDamageTime = 0.5f;
    float ParticleTimeStandby = 0.1f;
    float ParticleTimeAdhesion = 1.0f;
    float GravityR = 400.0f;
    float GravityPower = 12.0f;
    float AttackTime = 1.0f;
    float AttackR = 400.0f;
    float ExplosionForce = 500.0f;
    int DamageToDron = 20;
    int DamageFromDron = 20;
    float DamageVelocity = 500.0f;
    float PreDestroyPlayerSpeedK = 0.2f;
    int Health = 100;
    float LastTripTime = 3.0f;
    // Registered for the tweak files; nothing reads them.
    float StarBlendTime = 1.0f;
    float ChrgFreq = 2.0f;
    float ChrgAmpStart = 2.0f;
    float ChrgAmpEnd = 7.0f;
    // The drawn body.
    float AngleAcceleration = 500.0f;        // turning rate of the closed sphere, degrees per second
    float LevetationFreq = 3.0f;             // hemisphere bobbing, Hz
    float LevetationR = 50.0f;               // hemisphere distance from the brain, world units
    float LevetationAmp = 10.0f;             // bobbing amplitude, world units
    float LevetationAccel = 300.0f;          // hemisphere speed towards their place, units per second
    float LevetationStandbyTime = 0.3f;      // seconds the hurt hemispheres hold their place in the world
    float Depth3DRange = 100.0f;             // range of the depth value
    float ProjectionDownFromCenter = 400.0f; // the fake-3D centre lies this far below the view, world units
    int LayerMin = -1000;                    // layer at the lowest depth
    int LayerMax = 1000;                     // layer at the highest depth
    // The pull of the caught stars.
    float CharhingRadius = 200.0f;         // reach of the catch around the target, world units
    int ObjectsCount = 50;                 // pool capacity
    float MinObjectDistance = 70.0f;       // closest the pull brings an object to the boss, world units
    float ChargingTime = 2.5f;             // length of the pull (and of a charge), seconds
    float ProdolAmp = 5.0f;                // wobble along the pull direction, world units
    float ProdolFreq = 10.0f;              // frequency of that wobble, Hz
    float BackTime = 1.0f;                 // length of the way back, seconds
    float FrequencyEnd = 10.0f;            // frequency factor of the spring back
    float TwitchBackAlphaDecrement = 7.0f; // decay of the spring back, per second
};
extern SVibeMasterTweaks gVibeMasterTweaks;

// Binds gVibeMasterTweaks to its keys.
void RegisterVibeMasterTweaks();
