// Recording stand-in for the filler table, used to see which filler the front end picks and what
// vertices it hands over.
#include "raster_fixture.h"

#include <array>
#include <utility>

namespace RasterTest {

namespace {

template <int I>
void Record(const Kit::RasterVertex* v, void*, int32_t, const Kit::RasterTexture*, const Kit::RasterColor*, const Kit::Rect*)
{
    RecordingTable::Calls().push_back(FillerCall{I, {v[0], v[1], v[2]}});
}

template <std::size_t... I>
std::array<Kit::TriangleRasterizer, 128> Recorders(std::index_sequence<I...>)
{
    return {&Record<static_cast<int>(I)>...};
}

}  // namespace

std::vector<FillerCall>& RecordingTable::Calls()
{
    static std::vector<FillerCall> calls;
    return calls;
}

RecordingTable::RecordingTable()
{
    Calls().clear();
    Kit::gTriangleRasterizers = Recorders(std::make_index_sequence<128>{});
}

RecordingTable::~RecordingTable()
{
    Kit::InitTriangleRasterizerTable();
    Calls().clear();
}

}  // namespace RasterTest
