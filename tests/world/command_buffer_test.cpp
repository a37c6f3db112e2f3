// The debug drawing buffer replayed onto a recording image: view mapping, circles, boxes, colours,
// hand-made polylines, broken buffers, frames, and the scene tree's commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "support/recording_image.h"
#include "world_fixture.h"

using namespace WorldTest;

namespace {

using Strings = std::vector<std::string>;

// A recorded line with its end points in a fixed order (the context's clipping may swap them):
// "x0,y0 x1,y1 colour".
std::string Segment(const std::string& call)
{
    int x0, y0, x1, y1;
    char colour[64];
    if (std::sscanf(call.c_str(), "DrawLine %d,%d %d,%d %63s", &x0, &y0, &x1, &y1, colour) != 5)
        return "not a line: " + call;
    if (std::make_pair(x1, y1) < std::make_pair(x0, y0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    return std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1) + " " +
           colour;
}

class DebugBuffer : public SceneFixture {
protected:
    // Replays the buffer and returns the lines drawn on the image.
    Strings Flush()
    {
        mImage.mCalls.clear();
        DebugDraw::Flush(mGraphics);
        Strings lines;
        for (const std::string& call : mImage.mCalls)
            lines.push_back(Segment(call));
        return lines;
    }

    KitTest::RecordingImage mImage{800, 600};
    Kit::Graphics mGraphics{&mImage};
};

// A line as Flush returns it, in the context's default black.
std::string Line(int x0, int y0, int x1, int y1, const std::string& colour = "rgba(0,0,0,255)")
{
    return Segment("DrawLine " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," +
                   std::to_string(y1) + " " + colour);
}

// Bytes of hand-made commands, packed as the buffer packs them.
struct SBytes {
    std::vector<uint8_t> data;
    template <class T> SBytes& Put(T value)
    {
        const size_t at = data.size();
        data.resize(at + sizeof value);
        std::memcpy(data.data() + at, &value, sizeof value);
        return *this;
    }
    SBytes& Type(int32_t id) { return Put(id); }
};

TEST_F(DebugBuffer, ViewMapsWorldPointsToScreenPixels)
{
    DebugDraw::AddView({100, 50}, 400);
    DebugDraw::AddLine({150, 75}, {100, 50});
    DebugDraw::AddLine({0, 0}, {100.9f, -49.9f}); // truncated toward zero
    EXPECT_EQ(Flush(), (Strings{Line(500, 250, 400, 300), Line(200, 400, 401, 499)}));
}

TEST_F(DebugBuffer, ACircleIsTwelveJoinedLines)
{
    DebugDraw::AddView({0, 0}, 800);
    DebugDraw::AddCircle({100, 0}, 50);
    const Strings lines = Flush();
    ASSERT_EQ(lines.size(), 12u);
    // From (cx + r, cy) to the point at 30 degrees, (100 + 43.3, 25).
    EXPECT_EQ(lines[0], Line(550, 300, 543, 275));
    // A closed loop: every corner ends two lines; the top (90 degrees) is the end of the third.
    std::map<std::string, int> corners;
    for (const std::string& line : lines) {
        ++corners[line.substr(0, line.find(' '))];
        ++corners[line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1)];
    }
    EXPECT_EQ(corners.size(), 12u);
    for (const auto& [corner, count] : corners)
        EXPECT_EQ(count, 2) << corner;
    EXPECT_EQ(lines[2], Line(525, 256, 500, 250));
}

TEST_F(DebugBuffer, BoxEdgesComeLeftTopRightBottom)
{
    DebugDraw::AddView({400, 300}, 800); // screen x = x, screen y = 600 - y
    DebugDraw::AddBox(BBox(10, 20, 110, 220));
    EXPECT_EQ(Flush(), (Strings{Line(10, 580, 10, 380), Line(10, 380, 110, 380), Line(110, 380, 110, 580),
                                Line(10, 580, 110, 580)}));
}

TEST_F(DebugBuffer, AColourHoldsUntilTheNextOne)
{
    DebugDraw::AddView({400, 300}, 800);
    DebugDraw::AddLine({0, 10}, {1, 10});
    DebugDraw::SetColor(0x80FF0000);
    DebugDraw::AddLine({0, 10}, {2, 10});
    DebugDraw::AddLine({0, 10}, {3, 10});
    DebugDraw::SetColor(0x0000FF00);
    DebugDraw::AddLine({0, 10}, {4, 10});
    EXPECT_EQ(Flush(), (Strings{Line(0, 590, 1, 590), Line(0, 590, 2, 590, "rgba(255,0,0,128)"),
                                Line(0, 590, 3, 590, "rgba(255,0,0,128)"), Line(0, 590, 4, 590, "rgba(0,255,0,0)")}));
}

TEST_F(DebugBuffer, AHandMadePolylineThenACircleReadUnalignedPayloads)
{
    DebugDraw::AddView({400, 300}, 800);
    SBytes bytes;
    bytes.Type(DebugDraw::EC_Polyline).Put<uint8_t>(0xAB);
    for (float x : {10.0f, 20.0f, 20.0f})
        bytes.Type(DebugDraw::EC_Point).Put(x).Put(x == 10.0f ? 10.0f : 30.0f);
    bytes.Type(DebugDraw::EC_Circle).Put(100.0f).Put(100.0f).Put(10.0f); // starts at an odd offset
    bytes.Type(DebugDraw::EC_Point).Put(1.0f).Put(1.0f);                 // a point outside a polyline
    auto& data = DebugDraw::gCommandBuffer.Data;
    data.insert(data.end(), bytes.data.begin(), bytes.data.end());
    const Strings calls = Flush();
    ASSERT_EQ(calls.size(), 3u + 12u);
    EXPECT_EQ(calls[0], Line(10, 590, 10, 590));
    EXPECT_EQ(calls[1], Line(10, 590, 20, 570));
    EXPECT_EQ(calls[2], Line(20, 570, 20, 570));
    EXPECT_EQ(calls[3], Line(110, 500, 108, 495));
}

struct SBrokenCase {
    const char* what;
    SBytes bytes;
    int linesDrawn;
    std::string report;
};

TEST_F(DebugBuffer, BrokenCommandsFailTheirCheckAndStopWithoutReadingPastTheData)
{
    DebugDraw::AddView({400, 300}, 800);
    Flush();
    const SBytes line = SBytes().Type(DebugDraw::EC_Line).Put(0.0f).Put(0.0f).Put(1.0f).Put(1.0f);
    const std::string typeCheck = "id >= 0 && id < TypeListSize<TYPES>::result";
    const std::string endCheck = "ReadPtr < Data.size()";
    const SBrokenCase cases[] = {
        {"unknown type", SBytes().Type(7).Put(0.0f), 0, typeCheck},
        {"negative type", SBytes().Type(-1), 0, typeCheck},
        {"unknown type after a line", SBytes(line).Type(1000).Put<uint16_t>(0), 1, typeCheck},
        {"payload cut short", SBytes().Type(DebugDraw::EC_Line).Put(0.0f).Put(0.0f), 0, endCheck},
        {"stray bytes after a line", SBytes(line).Put<uint16_t>(0), 1, endCheck},
        {"polyline without its byte", SBytes().Type(DebugDraw::EC_Polyline), 0, endCheck},
    };
    for (const SBrokenCase& c : cases) {
        // Exact-size storage, so that a read past the end is caught by the address checker.
        DebugDraw::gCommandBuffer.Data = c.bytes.data;
        DebugDraw::gCommandBuffer.Data.shrink_to_fit();
        EXPECT_EQ(static_cast<int>(Flush().size()), c.linesDrawn) << c.what;
        EXPECT_EQ(TakeReports(), Strings{c.report}) << c.what;
        EXPECT_TRUE(DebugDraw::gCommandBuffer.Data.empty()) << c.what;
    }
}

TEST_F(DebugBuffer, AskingForAnotherCommandsPayloadIsReported)
{
    DebugDraw::CommandBuffer buffer;
    buffer.Add(DebugDraw::SLine{1, 2, 3, 4});
    ASSERT_EQ(buffer.Next(), DebugDraw::EC_Line);
    EXPECT_EQ(buffer.Get<DebugDraw::SLine>().ToY, 4.0f);
    EXPECT_EQ(buffer.Get<DebugDraw::SCircle>().Radius, 0.0f);
    EXPECT_EQ(TakeReports(), Strings{"CurCommand == (FindType<TYPES, T>::result)"});
    EXPECT_EQ(buffer.Next(), -1);
}

TEST_F(DebugBuffer, EachFlushDrawsOnlyTheCommandsAddedSinceTheLastOne)
{
    EXPECT_TRUE(Flush().empty());
    DebugDraw::AddView({400, 300}, 800);
    DebugDraw::AddLine({0, 0}, {1, 1});
    EXPECT_EQ(Flush().size(), 1u);
    EXPECT_TRUE(Flush().empty());
    DebugDraw::AddLine({5, 5}, {6, 6}); // the view of the last frame still holds
    EXPECT_EQ(Flush(), Strings{Line(5, 595, 6, 594)});
}

// The commands in the buffer, decoded without drawing.
Strings Commands()
{
    DebugDraw::CommandBuffer& buffer = DebugDraw::gCommandBuffer;
    buffer.ReadPtr = 0;
    Strings out;
    char text[128];
    for (int id = buffer.Next(); id != -1; id = buffer.Next()) {
        if (id == DebugDraw::EC_Colour) {
            std::snprintf(text, sizeof text, "colour %08X", buffer.Get<DebugDraw::SColour>().Argb);
        } else if (id == DebugDraw::EC_Box) {
            const DebugDraw::SBox b = buffer.Get<DebugDraw::SBox>();
            std::snprintf(text, sizeof text, "box %g %g %g %g", b.MinX, b.MinY, b.MaxX, b.MaxY);
        } else {
            std::snprintf(text, sizeof text, "command %d", id);
        }
        out.push_back(text);
    }
    return out;
}

std::string Colour(int node)
{
    char text[32];
    std::snprintf(text, sizeof text, "colour %08X", MakeDebugColor(node).Uint);
    return text;
}

TEST_F(DebugBuffer, TheTreeDrawsNodesWithChildrenTwiceAndObjectsInWhite)
{
    Add("wide", {3200, 2400}, 2150, 5);       // stays at the root, which has children
    CProbe* small = Add("small", {100, 100}); // goes down to a leaf
    Scene::DebugDrawTree(0);
    EXPECT_EQ(Commands(), (Strings{Colour(0), "box 95 95 5350 2405", "box 97 97 5348 2403", "colour FFFFFFFF",
                                   "box 1050 2395 5350 2405", Colour(small->NodeId), "box 95 95 105 105",
                                   "colour FFFFFFFF", "box 95 95 105 105"}));
}

} // namespace
