#include "platform/backend/wayland/ScratchPixels.h"

#include <errno.h>
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "platform/core/Exception.h"

namespace backend {

namespace {

// What a repaint of a button or a menu's line takes, kept from one paint to the next.
constexpr std::size_t kKeptBytes = 64 * 1024;

}  // namespace

ScratchPixels::~ScratchPixels() {
  if (pixels_) munmap(pixels_, bytes_);
}

gfx::Pixel* ScratchPixels::Take(std::size_t count) {
  const std::size_t bytes = count * sizeof(gfx::Pixel);
  if (bytes <= bytes_) return pixels_;
  if (pixels_) munmap(pixels_, bytes_);
  pixels_ = nullptr;
  bytes_ = 0;
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED)
    throw Exception(std::string("cannot map drawing memory: ") + std::strerror(errno));
  pixels_ = static_cast<gfx::Pixel*>(data);
  bytes_ = bytes;
  return pixels_;
}

void ScratchPixels::Release() {
  if (bytes_ <= kKeptBytes) return;
  munmap(pixels_, bytes_);
  pixels_ = nullptr;
  bytes_ = 0;
}

}  // namespace backend
