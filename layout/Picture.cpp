/*
 * Streams a picture as one binary property and copies its bytes from another picture.
 */
#include "layout/Picture.h"

#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_PERSISTENT(TPicture, TPersistent, [](PropertyTable<TPicture>& p) {
  p.Defined(
      "Data",
      [](TPicture& picture, const stream::Value& v) {
        // Thrown before SetData, so the picture keeps its old bytes.
        if (v.kind != stream::ValueKind::Binary) throw EReadError("Invalid property value");
        picture.SetData(v.bytes);
      },
      [](const TPicture& picture) -> std::optional<stream::Value> {
        // An empty picture gives no value instead of a zero-length one.
        if (picture.Empty()) return std::nullopt;
        return stream::Value::Bytes(picture.Data());
      });
})

void TPicture::Assign(const TPersistent& source) {
  if (const auto* other = dynamic_cast<const TPicture*>(&source)) {
    data_ = other->data_;
    return;
  }
  TPersistent::Assign(source);
}
