/*
 * Makes an image that this process draws and the compositor reads from the same memory, and keeps
 * a list of its outdated parts. The owner calls TakeUpFrom before drawing into a buffer again,
 * marks it busy once committed, and adds the drawn parts to the stale lists of its other buffers.
 * The compositor's release event, which comes through the listener, clears busy_.
 */
#include "platform/backend/wayland/ShmBuffer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backend/wayland/Guarded.h"
#include "platform/core/Exception.h"

namespace backend {

namespace {

constexpr std::size_t kMaxStaleParts = 8;

int CreateMemory(std::size_t bytes, const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) throw Exception(std::string("cannot create window memory: ") + std::strerror(errno));
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    // close may overwrite errno, so the cause is kept first.
    const int error = errno;
    close(fd);
    throw Exception(std::string("cannot size window memory: ") + std::strerror(error));
  }
  // The compositor maps it too: it must not be able to shrink under either of us.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  return fd;
}

}  // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, gfx::Size size, bool pointer) : size_(size) {
  const std::size_t stride = static_cast<std::size_t>(size.width) * sizeof(gfx::Pixel);
  // Both extents must be above 0: mmap refuses a length of 0, and the constructor then throws.
  bytes_ = stride * static_cast<std::size_t>(size.height);
  const int fd = CreateMemory(bytes_, pointer ? "comandos-pointer" : "comandos-window");
  void* data = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    const int error = errno;
    close(fd);
    throw Exception(std::string("cannot map window memory: ") + std::strerror(error));
  }
  pixels_ = static_cast<gfx::Pixel*>(data);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes_));
  // Pixels are 0xAARRGGBB in this machine's integers, which is what ARGB8888 means (and
  // XRGB8888 without the alpha).
  buffer_ =
      wl_shm_pool_create_buffer(pool, 0, size.width, size.height, static_cast<std::int32_t>(stride),
                                pointer ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive and the mapping outlives the descriptor, so both can
  // go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {
      Guarded([](void* self, wl_buffer*) { static_cast<ShmBuffer*>(self)->busy_ = false; })};
  // The listener holds this address, so the object must stay where it is until buffer_ is
  // destroyed.
  wl_buffer_add_listener(buffer_, &listener, this);
  stale_.push_back({0, 0, size.width, size.height});
}

ShmBuffer::~ShmBuffer() {
  wl_buffer_destroy(buffer_);
  munmap(pixels_, bytes_);
}

gfx::PixelView ShmBuffer::View(gfx::Rect area) {
  // The view keeps the whole image's stride, so drawing in it writes straight into the shared
  // memory.
  gfx::Pixel* first = pixels_ + static_cast<std::size_t>(area.top) * size_.width + area.left;
  return {first, area.Width(), area.Height(), size_.width};
}

void ShmBuffer::AddStale(gfx::Rect area) {
  area = area.Intersect({0, 0, size_.width, size_.height});
  if (area.IsEmpty()) return;
  if (stale_.size() < kMaxStaleParts) {
    stale_.push_back(area);
    return;
  }
  // With eight parts listed, a ninth merges them all into one rectangle: more may be copied later,
  // but no part is missed.
  gfx::Rect all = area;
  for (const gfx::Rect& part : stale_) all = all.Union(part);
  stale_.assign(1, all);
}

void ShmBuffer::TakeUpFrom(const ShmBuffer* newer) {
  if (newer && newer != this && newer->size_ == size_) {
    for (const gfx::Rect& part : stale_) {
      for (int y = part.top; y < part.bottom; ++y) {
        // Equal sizes make this offset valid in both images.
        const std::size_t row = static_cast<std::size_t>(y) * size_.width + part.left;
        std::memcpy(pixels_ + row, newer->pixels_ + row,
                    static_cast<std::size_t>(part.Width()) * sizeof(gfx::Pixel));
      }
    }
  }
  stale_.clear();
}

}  // namespace backend
