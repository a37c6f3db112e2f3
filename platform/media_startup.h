// Start-up of SDL's video, timer, joystick and audio subsystems; only audio may be missing.
#pragma once

#include <string>

namespace Platform {

class MediaSubsystems {
public:
    MediaSubsystems() = default;
    ~MediaSubsystems();
    MediaSubsystems(const MediaSubsystems&) = delete;
    MediaSubsystems& operator=(const MediaSubsystems&) = delete;

    // Starts video, timer and joystick (false, with Error() set, when one fails), then tries audio.
    [[nodiscard]] bool Start();
    bool Started() const { return mStarted; }
    // False when no audio device could be opened: sound and music then run silent.
    bool AudioAvailable() const { return mAudio; }
    const std::string& Error() const { return mError; }
    // After a failed Start: true when a display library loaded but no display answered (the reason is on
    // standard error already); false when the display library itself is missing.
    bool NoDisplay() const { return mNoDisplay; }

private:
    bool mStarted = false;
    bool mAudio = false;
    bool mNoDisplay = false;
    std::string mError;
};

}  // namespace Platform
