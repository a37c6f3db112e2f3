// Writes pak archives: header, hash table, directory entries, names, then stored or LZMA file data.
#include "kezpak/pak_writer.h"

#include <lzma.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>

#include "space/foundation/base/kit_utils.h"
#include "kezpak/pak.h"
#include "space/foundation/base/hash.h"

namespace KezPak {
namespace {

namespace fs = std::filesystem;

// One file or folder found on disk. Because Children is a map keyed by the lower-case name, each
// folder's children come out in byte order. That fixes their entry order and makes the first map
// element the folder's first child. EntryOffset and NameOffset stay 0 until BuildPak lays out the
// index.
struct SNode {
    std::string Name;
    std::string Path;  // lower-case "/"-path from the root, "" for the root
    bool IsDirectory = false;
    fs::path Source;
    std::map<std::string, std::unique_ptr<SNode>> Children;  // by name bytes
    uint32_t EntryOffset = 0;
    uint32_t NameOffset = 0;
};

// Little-endian store into bytes that must already exist; 0x01020304 becomes 04 03 02 01 at
// out[at..at+3].
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool ReadSource(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The read replaces whatever the vector held, so BuildPak can reuse one buffer for every file.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// PNG, Ogg and JPEG data are compressed already (deflate, Vorbis, DCT): LZMA gains them a few per cent at
// most and costs the reader a decoding pass over every byte at each load, so they are stored. Told by the
// data's signature, whatever the file's name.
bool IsCompressedFormat(const std::vector<uint8_t>& bytes)
{
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr uint8_t kOgg[] = {'O', 'g', 'g', 'S'};
    static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    // Data shorter than a signature never matches it, so an empty or two-byte file counts as not
    // compressed.
    const auto startsWith = [&bytes](const auto& signature) {
        return bytes.size() >= std::size(signature) && std::equal(std::begin(signature), std::end(signature), bytes.begin());
    };
    return startsWith(kPng) || startsWith(kOgg) || startsWith(kJpeg);
}

// Fills a folder node from disk; false with error set on a clash of lower-case names.
bool Collect(SNode& node, std::string& error)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(node.Source, ec)) {
        const std::string original = e.path().filename().string();
        // The leading-dot test also skips "." and "..", along with hidden names.
        if (original.empty() || original[0] == '.')
            continue;
        auto child = std::make_unique<SNode>();
        child->Name = Kit::Lower(original);
        child->Path = node.Path.empty() ? child->Name : node.Path + "/" + child->Name;
        child->Source = e.path();
        child->IsDirectory = e.is_directory();
        // The check runs on the lower-case name before recursing, so "A.png" and "a.png" in one
        // folder clash here and are never both walked.
        if (node.Children.count(child->Name)) {
            error = "two files are both stored as '" + child->Path + "'";
            return false;
        }
        if (child->IsDirectory && !Collect(*child, error))
            return false;
        node.Children.emplace(child->Name, std::move(child));
    }
    // On a failure to open the folder, the error_code constructor yields an end iterator, so the
    // loop body never runs and the failure is reported here.
    if (ec) {
        error = "cannot read folder '" + node.Source.string() + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool CompressLzma(const uint8_t* data, size_t size, std::vector<uint8_t>& packed)
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 6))
        return false;
    // Readers decode only lc + lp up to the limit; keep the literal position bits and give up
    // literal context bits.
    if (options.lp > kLzmaMaxLcPlusLp)
        return false;
    // With lp 2 and lc 3, lc becomes min(3, 4 - 2) = 2, keeping lc + lp at 4.
    options.lc = std::min(options.lc, kLzmaMaxLcPlusLp - options.lp);
    lzma_filter filters[2]{};
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = &options;
    filters[1].id = LZMA_VLI_UNKNOWN;
    // The 5 property bytes lead the buffer; the encoded stream is appended after them.
    packed.assign(kLzmaPropertiesSize, 0);
    if (lzma_properties_encode(&filters[0], packed.data()) != LZMA_OK)
        return false;

    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK)
        return false;
    // The guard calls lzma_end on every return below, including the failure returns.
    std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> guard(&s, lzma_end);
    s.next_in = data;
    s.avail_in = size;
    uint8_t chunk[65536];
    for (;;) {
        s.next_out = chunk;
        s.avail_out = sizeof(chunk);
        // Each pass gives the encoder up to 64 KiB of room. LZMA_OK means more output is still
        // pending, so the loop goes on until LZMA_STREAM_END.
        const lzma_ret ret = lzma_code(&s, LZMA_FINISH);
        // The output is kept before ret is tested, so the last chunk, produced with
        // LZMA_STREAM_END, is not lost.
        packed.insert(packed.end(), chunk, chunk + (sizeof(chunk) - s.avail_out));
        if (ret == LZMA_STREAM_END)
            return true;
        if (ret != LZMA_OK)
            return false;
    }
}

// Builds the whole archive in memory and writes it to disk only at the end, so any earlier refusal
// returns before the output file is opened.
bool BuildPak(const std::string& folder, const std::string& output, EPakCompression compression, std::string& error)
{
    SNode root;
    root.IsDirectory = true;
    root.Source = folder;
    if (!fs::is_directory(root.Source)) {
        error = "'" + folder + "' is not a folder";
        return false;
    }
    if (!Collect(root, error))
        return false;

    // Entries in breadth-first order, so that the children of each folder follow one another.
    std::vector<SNode*> order{&root};
    // The loop indexes rather than iterating, because order grows inside it and push_back may
    // reallocate. The root stays order[0], so its entry sits first.
    for (size_t i = 0; i < order.size(); ++i)
        for (auto& [name, child] : order[i]->Children)
            order.push_back(child.get());

    // The root gets no hash slot; only its descendants are reachable by path. Slots are written in
    // path order, and on a hash clash the earlier path in that order is named first.
    std::vector<SNode*> byPath(order.begin() + 1, order.end());
    std::sort(byPath.begin(), byPath.end(), [](const SNode* a, const SNode* b) { return a->Path < b->Path; });
    std::unordered_map<uint32_t, const SNode*> hashes;
    for (const SNode* n : byPath) {
        const uint32_t h = JenkinsHash(n->Path.data(), n->Path.size());
        auto [it, fresh] = hashes.emplace(h, n);
        if (!fresh) {
            error = "paths '" + it->second->Path + "' and '" + n->Path + "' have the same hash";
            return false;
        }
    }

    const uint64_t slotCount = byPath.size();
    const uint64_t tableOffset = kHeaderSize;
    // Two files in the root give 2 slots: the table runs from 21 to 37, and 3 entries (root
    // included) fill 37 to 76. The root's empty name then takes the single NUL at 76.
    const uint64_t entriesOffset = tableOffset + slotCount * kSlotSize;
    uint64_t namesEnd = entriesOffset + order.size() * kEntrySize;
    for (size_t i = 0; i < order.size(); ++i) {
        order[i]->EntryOffset = static_cast<uint32_t>(entriesOffset + i * kEntrySize);
        order[i]->NameOffset = static_cast<uint32_t>(namesEnd);
        namesEnd += order[i]->Name.size() + 1;
    }
    // The header stores the index size in 32 bits, and every name and entry offset must fit too.
    if (namesEnd > UINT32_MAX) {
        error = "the index is larger than 4 GiB";
        return false;
    }
    // The buffer is zero-filled, so every name's NUL terminator and the empty root name come
    // without further writes.
    std::vector<uint8_t> out(namesEnd, 0);
    std::copy_n("DKOP", 4, out.begin());
    out[4] = kVersion;
    PutU32(out, 5, static_cast<uint32_t>(slotCount));
    PutU32(out, 9, root.EntryOffset);
    PutU32(out, 13, static_cast<uint32_t>(tableOffset));
    // The index ends where the names end, and file data are appended from here on, so every file
    // data offset is at least the index size.
    PutU32(out, 17, static_cast<uint32_t>(namesEnd));
    for (size_t i = 0; i < byPath.size(); ++i) {
        const SNode* n = byPath[i];
        PutU32(out, tableOffset + i * kSlotSize, JenkinsHash(n->Path.data(), n->Path.size()));
        PutU32(out, tableOffset + i * kSlotSize + 4, n->EntryOffset);
    }
    for (const SNode* n : order)
        std::copy(n->Name.begin(), n->Name.end(), out.begin() + n->NameOffset);

    std::vector<uint8_t> bytes, packed;
    for (SNode* n : order) {
        uint8_t flags = n->IsDirectory ? kKindDirectory : 0;
        uint32_t sizeOrCount = 0, dataOrFirst = 0;
        if (n->IsDirectory) {
            sizeOrCount = static_cast<uint32_t>(n->Children.size());
            // Breadth-first order places a folder's children in consecutive entries, so the first
            // child's offset and the count locate all of them. An empty folder gets count 0 and
            // offset 0.
            dataOrFirst = n->Children.empty() ? 0 : n->Children.begin()->second->EntryOffset;
        } else {
            if (!ReadSource(n->Source, bytes)) {
                error = "cannot read '" + n->Source.string() + "'";
                return false;
            }
            if (bytes.size() > UINT32_MAX) {
                error = "'" + n->Source.string() + "' is larger than 4 GiB";
                return false;
            }
            bool compress = false;
            if (compression == EPC_Lzma || (compression == EPC_Auto && !IsCompressedFormat(bytes))) {
                if (!CompressLzma(bytes.data(), bytes.size(), packed)) {
                    error = "cannot compress '" + n->Source.string() + "'";
                    return false;
                }
                // Under EPC_Auto the packed form is kept only when it plus its 4-byte length is
                // smaller than the raw data. For 1000 raw bytes, 990 packed (994 total) is kept,
                // while 997 packed (1001 total) is stored raw.
                compress = compression == EPC_Lzma || packed.size() + 4 < bytes.size();
            }
            // A compressed entry also records the unpacked size; the packed size lives in the 4
            // bytes at its data offset.
            sizeOrCount = static_cast<uint32_t>(bytes.size());
            dataOrFirst = static_cast<uint32_t>(out.size());
            if (compress) {
                flags |= kFlagCompressed;
                const size_t at = out.size();
                out.resize(at + 4);
                PutU32(out, at, static_cast<uint32_t>(packed.size()));
                out.insert(out.end(), packed.begin(), packed.end());
            } else {
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
            if (out.size() > UINT32_MAX) {
                error = "the archive is larger than 4 GiB";
                return false;
            }
        }
        // The entry is written last because, for a file, dataOrFirst and the flags are only known
        // once its data are placed.
        const size_t at = n->EntryOffset;
        out[at] = flags;
        PutU32(out, at + 1, n->NameOffset);
        PutU32(out, at + 5, sizeOrCount);
        PutU32(out, at + 9, dataOrFirst);
    }

    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    // Checking the stream after close also catches a failed write, since the write's failure state
    // persists through close.
    if (!file) {
        error = "cannot write '" + output + "'";
        return false;
    }
    return true;
}

}  // namespace KezPak
