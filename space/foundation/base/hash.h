// Bob Jenkins' one-at-a-time hash, shared by the archive's lookup table and the string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bob Jenkins' one-at-a-time hash of the bytes (no terminating NUL is hashed).
uint32_t JenkinsHash(const void* bytes, size_t length);
uint32_t JenkinsHash(const std::string& text);
