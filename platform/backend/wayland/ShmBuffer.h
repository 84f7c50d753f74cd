#pragma once

#include <cstddef>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Geometry.h"

struct wl_buffer;
struct wl_shm;

namespace backend {

// One image in memory shared with the compositor (a sealed memfd): a window's, opaque, or the
// pointer's, with alpha. The
// compositor reads it from a commit until it releases it; while it is busy nothing may draw into
// it. It also keeps which parts of it are older than the window's latest image, so that a buffer
// taken up again is brought up to date by copying only those parts.
class ShmBuffer {
 public:
  // Throws Exception when the memory or the compositor's buffer cannot be made.
  ShmBuffer(wl_shm* shm, gfx::Size size, bool pointer = false);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  gfx::Size Size() const { return size_; }
  wl_buffer* Buffer() const { return buffer_; }
  bool Busy() const { return busy_; }
  void SetBusy() { busy_ = true; }
  gfx::PixelView View(gfx::Rect area);  // area inside the buffer

  // Parts another buffer has newer pixels of; everything while it was never drawn.
  void AddStale(gfx::Rect area);
  // Copies its stale parts from newer, when that is another buffer of its size; with none it is
  // the latest itself.
  void TakeUpFrom(const ShmBuffer* newer);

 private:
  gfx::Size size_;
  std::size_t bytes_ = 0;
  gfx::Pixel* pixels_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
  // A few rectangles; beyond that their union, so that keeping them costs nothing per paint.
  std::vector<gfx::Rect> stale_;
};

}  // namespace backend
