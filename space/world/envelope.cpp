// Envelope values and the set of envelopes that drives speed boosts.
#include "space/world/envelope.h"

#include "space/foundation/base/error_report.h"

#include <algorithm>

float SEnvelope::GetValue(float t) const
{
    // At t = 0 the value is 0 also with Attack 0, where Amount x t / Attack would be 0 / 0.
    if (t <= 0.0f)
        return 0.0f;
    if (t <= Attack)
        return Amount * t / Attack;
    // Example: Amount 2, Attack 1, Hold 1, Release 2 at t = 3 gives t1 = 2, t2 = 1 and a value of
    // (1 - 0.5) x 2 = 1.
    const float t1 = t - Attack;
    if (t1 <= Hold)
        return Amount;
    const float t2 = t1 - Hold;
    if (t2 <= Release)
        return (1.0f - t2 / Release) * Amount;
    return 0.0f;
}

void SEnvelopeSet::Add(const SEnvelope& env, unsigned channel, int source)
{
    CHECK(env.Amount >= 0.0f);
    LargestChannel = std::max(LargestChannel, channel);
    // Entries are keyed by (source, channel), so adding again for the same pair updates that entry
    // instead of adding a second one.
    auto [it, added] = Envelopes.try_emplace({source, channel}, 0.0f, env);
    if (!added) {
        // A re-added envelope keeps its elapsed time but is pulled back to the end of the new
        // attack at the latest, so it returns to full strength without ramping up from zero.
        it->second.first = std::min(it->second.first, env.Attack);
        it->second.second = env;
    }
    Recompute();
}

void SEnvelopeSet::Remove(unsigned channel, int source)
{
    Envelopes.erase({source, channel});
    Recompute();
}

void SEnvelopeSet::Update(float dt)
{
    for (auto it = Envelopes.begin(); it != Envelopes.end();) {
        float& elapsed = it->second.first;
        const SEnvelope& env = it->second.second;
        elapsed += dt;
        // Entries are dropped once past attack plus hold plus release, where GetValue would give 0
        // anyway.
        if (env.Attack + env.Hold + env.Release < elapsed)
            it = Envelopes.erase(it);
        else
            ++it;
    }
    Recompute();
}

void SEnvelopeSet::Recompute()
{
    // Value is the largest current envelope value, so it is 0 when the set is empty.
    Value = 0.0f;
    for (const auto& [key, entry] : Envelopes)
        Value = std::max(Value, entry.second.GetValue(entry.first));
}
