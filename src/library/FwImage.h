#pragma once
// The firmware image as the module's flash loader takes it: 32-bit words whose
// bits are reversed, 64 words to a page, each page written to its own
// (class, object) pair; and the small header values that precede it.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

constexpr int FW_PAGE_WORDS = 64;
constexpr int FW_PAGE_BYTES = FW_PAGE_WORDS * 4;
// Pages that have an address of their own: 502 in classes 2 and 3, and in
// class 4 as many as a 16-bit object number carries. A page beyond would go
// out under an earlier page's number and overwrite it.
constexpr int FW_MAX_PAGES = 502 + 65536;
constexpr std::size_t FW_MAX_IMAGE_BYTES = std::size_t(FW_MAX_PAGES) * FW_PAGE_BYTES;

// True when every page of the image has its own address (checked before
// anything is erased).
bool FwImageFits(std::string_view image);

// The byte with its bit order reversed (bit i becomes bit 7 - i).
unsigned char MirrorByte(unsigned char b);
// The word with its bit order reversed (bit i becomes bit 31 - i).
std::uint32_t MirrorWord(std::uint32_t w);

// Zero bytes are appended to a whole number of words (an image's last 1-3
// bytes are never dropped); each group b0 b1 b2 b3 is read little-endian and
// bit-reversed.
void ImageToWords(std::string_view image, std::vector<int>& words);

// The first 16 bytes of a name (fewer when shorter), zero-filled, as four ints;
// byte 4k + j is byte j (from the low-order end) of int k.
std::vector<int> PackName16(std::string_view name);

// Where page p goes: pages 0..245 to class 2, objects 10..255; 246..501 to
// class 3, objects 0..255; from 502 on to class 4, objects 0 upward (pages
// below FW_MAX_PAGES only).
void FwPageAddress(int page, int& cls, int& obj);

// (day << 24) | (month << 16) | year of the UTC date of t.
int FwDateWord(std::time_t t);

// The message numbers of the firmware sequence.
namespace FwMsg {
constexpr int PREPARE_CLS = 10, PREPARE_OBJ = 15;   // 0 before anything else
constexpr int LOADER_CLS = 10, LOADER_OBJ = 9;      // 1: enter the loader
constexpr int HDR_CLS = 2;
constexpr int NAME_OBJ = 4;     // 4 ints, the image name
constexpr int COMMIT_OBJ = 5;   // finish
constexpr int DATE_OBJ = 6;     // date word
constexpr int VERSION_OBJ = 7;  // firmware version
constexpr int REVISION_OBJ = 8; // firmware revision
constexpr int ERASE_OBJ = 9;    // erase: guard value (both pages) or 0
constexpr int IDENT_CLS = 1, HWSW_OBJ = 12, DATEWORD_OBJ = 13;
} // namespace FwMsg
