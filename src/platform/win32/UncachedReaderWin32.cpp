#include "platform/MappedFile.h"
#include "platform/UncachedReader.h"

namespace platform {

// Not offered here: the scattered reads go through the mapping.
void UncachedReader::FreeAligned::operator()(std::uint8_t*) const noexcept {}

UncachedReader::UncachedReader(const MappedFile&) noexcept {}

UncachedReader::~UncachedReader() = default;

std::size_t UncachedReader::Read(std::uint64_t, std::span<std::uint8_t>) noexcept { return 0; }

}  // namespace platform
