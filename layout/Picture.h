#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Persistent.h"

// The background picture of a bar entry or item. The bars draw no backgrounds, so a picture is
// kept as the bytes it was read from ("Background.Data") and written back unchanged.
class TPicture : public TPersistent {
  COMANDOS_CLASS(TPicture, TPersistent)
 public:
  bool Empty() const { return data_.empty(); }
  const std::vector<std::uint8_t>& Data() const { return data_; }
  void SetData(std::vector<std::uint8_t> data) { data_ = std::move(data); }

  void Assign(const TPersistent& source) override;

 private:
  std::vector<std::uint8_t> data_;
};
