// Test hook of the software drawing routines: a recorder that sees every fill, blit and stretch as it is asked
// for, with its target, source and colour, so that a benchmark can replay a frame's pixel work alone. Only
// tests and benchmarks include this header.
#pragma once

#include "framework/graphics/surface_draw.h"

namespace Kit::SurfaceDraw {

// Which routine a blit went to.
enum EBlitKind { EBK_Volatile, EBK_Premultiplied, EBK_Copy, EBK_Additive };

// Called at the start of each routine, before it draws anything; the arrays it is shown are good only
// during the call.
class IDrawRecorder {
public:
    virtual ~IDrawRecorder() = default;
    virtual void Fill(const Target& t, const Rect& rect, const Color& color, bool additive) = 0;
    virtual void Blit(EBlitKind kind, const Target& t, const Source& s, const Placement& at, const Color& color,
                      bool skipKeyed) = 0;
    virtual void Stretch(const Target& t, const Source& s, const Rect& d, const DoubleRect& src, const Color& color,
                         int32_t drawMode, bool mirrored) = 0;
    virtual void Rotated(const Target& t, const Source& texels, const Rotation& r, const Color& color,
                         int32_t drawMode) = 0;
};

// Null (the default) records nothing. The recorder is the drawing thread's business: set it between frames.
void SetDrawRecorder(IDrawRecorder* recorder);

}  // namespace Kit::SurfaceDraw
