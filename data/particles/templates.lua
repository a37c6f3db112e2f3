-- Shared key lists for the particle systems in this folder. The game runs this file once, before the
-- first system loads; a system file then writes, for example, Keys = FadeOut or
-- Keys = FadeKeys(0.6, {"variate", 0.8, 0.2}, {"variate", {0, 0}, {60, 60}}, 0.3).

-- Two keys: alpha from `alpha` (default 1) down to 0 over `seconds`; `velocity` (default at rest) and
-- `follow` (how much of the emitter's motion the particle takes along, default 0) are the first key's.
function FadeKeys(seconds, alpha, velocity, follow)
    return {
        { Time = seconds, Alpha = alpha or 1, Follow = follow or 0, Velocity = velocity or {0, 0} },
        { Alpha = 0 },
    }
end

-- Three keys: alpha up from 0 to `alpha` over `rise` seconds, then back to 0 over `fall` seconds.
function PulseKeys(rise, fall, alpha, velocity, follow)
    return {
        { Time = rise, Alpha = 0, Follow = follow or 0, Velocity = velocity or {0, 0} },
        { Time = fall, Alpha = alpha or 1 },
        { Alpha = 0 },
    }
end

FadeOutShort = FadeKeys(0.3)
FadeOut = FadeKeys(1)
FadeOutLong = FadeKeys(2.5)
Pulse = PulseKeys(0.15, 0.6)
