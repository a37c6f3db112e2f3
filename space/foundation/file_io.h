// The file layer: opens data files by path from the file server, the pak archive or the disk, reads
// whole files, lists folders, and offers the plain-function file hooks of the framework's loaders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "space/foundation/base/file_info.h"
#include "space/foundation/base/stream.h"

namespace IO {

// A data name as the file layer looks it up: a path relative to the data folder is lower-cased, so data
// names are case-insensitive; an absolute path (the write folder, anything outside the data) keeps its case.
// The caches of things loaded by name (sounds, images) key them so, as one file is one entry.
std::string FoldDataName(const std::string& name);

// Opens a file by a path relative to the data folder (or an absolute path), its name folded as
// FoldDataName does, at any length the system takes (its limit is 4,095 bytes a path and 255 a name). With a
// file server connected only served files open; otherwise the archive is tried before the disk. Null when the
// file is found nowhere.
Stream::StreamPtr OpenFile(const char* path);

// Files opened during play, which the game keeps at none (everything a level can use is loaded with it):
// the game installs a check that says whether this moment, on this thread, is play. Each open asked for
// while it says so (one that finds no file too) is counted and logged with its path. Without a check
// nothing is counted.
using PlayCheck = bool (*)();
void SetPlayCheck(PlayCheck check);
// Opens counted since the last reset.
int OpensDuringPlay();
void ResetOpensDuringPlay();

// Reads a whole file into a new NUL-terminated buffer, released with free (keep it in a TextBuffer), and its
// byte count into `size` when given: a file may hold a NUL of its own, so a text run or parsed takes that count,
// never the length up to the first NUL. Null when the file cannot be opened or not be read in full.
char* ReadWholeFile(const char* path, size_t* size = nullptr);

// Where data files are looked for, for the messages that say so: the archive's path, the words that say
// why it did not open ("" when it did; "does not exist", "is not a data archive", ...) and the data folder.
// Until set, the archive is "../data.pak" beside the current folder, which is the data folder.
void SetDataPlaces(const std::string& archive, const std::string& archiveProblem, const std::string& folder);
// Why a data file could not be read, naming the places it was looked for: "<file> not found in <archive> or
// <folder>" (and why the archive did not open), "<archive>: entry <file> is damaged", "<folder>/<file>
// cannot be read", "<path>: the path is too long for the system".
std::string DescribeUnreadable(const char* path);

// Last-write time of a disk file in 100 ns units since 1 January 1601 UTC; 0 when it cannot be read.
uint64_t GetFileWriteTime(const char* path);

// Iterates over the entries of one disk folder that match a search pattern.
class IFindIterator {
public:
    virtual ~IFindIterator() = default;
    // The current entry's name, lower-cased, with "/" for "\\".
    virtual const char* GetName() = 0;
    virtual bool IsDirectory() = 0;
    // True when there is no current entry.
    virtual bool IsEnd() = 0;
    virtual void Next() = 0;
    // Last-write time of the current entry (100 ns units since 1 January 1601 UTC).
    virtual uint64_t GetWriteTime() = 0;
};

// Starts a search over a folder followed by a file mask with "*" wildcards ("levels/*.lev"). The
// iterator stands on the first match, or at its end. "." and ".." are reported like other entries.
std::unique_ptr<IFindIterator> CreateFindIterator(const char* pattern);

// Appends the entries of a folder (from disk and archive) whose names end in "." + extension (every
// entry for a null extension), then sorts the whole list and keeps one entry per name, the disk's
// where both have it. Names beginning with "." are not listed.
void ListFiles(std::vector<SFileInfo>& list, const char* folder, const char* extension);
// Appends the disk entries that match a search pattern, except those beginning with ".".
void ListDiskFiles(std::vector<SFileInfo>& list, const char* pattern);

}  // namespace IO

// The framework's file hooks: plain functions over an opaque handle that is the stream itself. Their
// shapes are those of the C runtime (and of the Ogg Vorbis stream callbacks).
void* KitFileOpen(const char* path, const char* mode);
int KitFileClose(void* handle);
long KitFileTell(void* handle);
// Reads size * count bytes and returns the whole elements read; 0 for element size 0.
size_t KitFileRead(void* buffer, size_t size, size_t count, void* handle);
