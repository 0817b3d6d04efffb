// What a zip package (.docx, .odt) may hold before ORMI's engine or the office
// opens it: entry names that stay inside the package, a declared inflated
// total of at most kMaxPackageInflatedSize, no entry above 1 MiB compressed
// more than kMaxPackageRatio to 1, no encryption. The Word engine checks the
// declared sizes of every package it reads; a file given to the office is
// checked whole first, its entries inflated (and thrown away) to show that
// they hold what they declare, since the office would trust the headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ormi {

inline constexpr std::uint64_t kMaxPackageInflatedSize = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackageRatio = 500;

// True when an entry may be inflated: its name, its declared size against its
// compressed size, the package's declared total up to it (`total`, this
// entry included) and its encryption.
bool PackageEntryAllowed(std::string_view name, std::uint64_t size, std::uint64_t compressed_size,
                         std::uint64_t total, bool encrypted);

// True for bytes that are no zip package (nothing to check), and for a package
// whose every entry is allowed and inflates to exactly its declared size.
bool PackageWithinLimits(const std::string& bytes);

}  // namespace ormi
