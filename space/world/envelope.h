// Attack-hold-release envelopes keyed by (source, channel); the set's value is the largest current one.
#pragma once

#include <map>
#include <utility>

struct SEnvelope {
    float Amount = 0.0f;  // plateau value, at least 0
    float Attack = 0.0f;  // seconds to rise from 0 to Amount
    float Hold = 0.0f;    // seconds at Amount
    float Release = 0.0f; // seconds to fall back to 0

    // The value t seconds after the start; 0 before the start and at t = 0.
    float GetValue(float t) const;
};

struct SEnvelopeSet {
    // The largest channel number ever added; the owner reads it.
    unsigned LargestChannel = 0;
    // The largest current value of the envelopes, 0 when empty.
    float Value = 0.0f;
    // (source, channel) -> (elapsed seconds, envelope).
    std::map<std::pair<int, unsigned>, std::pair<float, SEnvelope>> Envelopes;

    // Adds or replaces the envelope of (source, channel). A replaced one keeps its elapsed time, lowered to
    // the new Attack, so a boost granted again does not restart its rise.
    void Add(const SEnvelope& env, unsigned channel, int source);
    void Remove(unsigned channel, int source);
    // Advances every envelope by dt seconds and drops the ones that have ended.
    void Update(float dt);
    void Recompute();
};
