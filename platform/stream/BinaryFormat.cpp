/*
 * Converts a component tree to and from the binary stream that begins with the bytes TPF0. Reading
 * descends recursively through objects, properties and values with one moving offset, and bad
 * input ends in an EReadError that names an offset. Writing goes through a sink that takes either
 * a finished tree or a sequence of begin, add and end calls, and it can count the bytes without
 * storing them. Both sides count nodes and nesting by the same steps, so the limits applied on
 * reading are also applied on writing. Values that lose bits in their decoded form carry their
 * original bytes along, so they can be written back unchanged.
 */
#include "platform/stream/BinaryFormat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/TemporaryChange.h"
#include "platform/stream/TextEncoding.h"

namespace stream {
namespace {

constexpr std::uint8_t kSignature[4] = {'T', 'P', 'F', '0'};
constexpr std::size_t kExtendedSize = 10;

// x87 80-bit extended: 64-bit mantissa with an explicit integer bit, 15-bit exponent, sign.
double ExtendedToDouble(const std::uint8_t* p) {
  // The ten bytes are little-endian: eight of mantissa, then two of sign and exponent. For 00 00
  // 00 00 00 00 00 80 FF 3F the mantissa is 2^63 and the exponent 16383, so ldexp scales 2^63 by
  // 2^-63 and gives 1.0. A mantissa that needs more than 53 bits is rounded when it is cast to
  // double.
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | p[i];
  unsigned signExp = p[8] | (p[9] << 8);
  bool negative = signExp & 0x8000;
  int exponent = signExp & 0x7FFF;
  double r;
  if (exponent == 0x7FFF) {
    std::uint64_t fraction = (mantissa << 1) >> 12;  // without the integer bit, to 52 bits
    if ((mantissa << 1) == 0) {
      r = std::numeric_limits<double>::infinity();
    } else {
      // A NaN keeps the top of its payload; one whose payload sits only in the dropped bits
      // must stay a NaN.
      if (fraction == 0) fraction = std::uint64_t{1} << 51;
      r = std::bit_cast<double>((std::uint64_t{0x7FF} << 52) | fraction);
    }
  } else {
    // Denormals use the exponent of the smallest normal.
    r = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  // The sign goes on last, so a zero with the sign bit set becomes -0.0 and an infinity keeps its
  // sign.
  return negative ? -r : r;
}

// Widens without rounding, since each finite double fits in an extended. The 52 fraction bits move
// up by 11 and sit below the explicit integer bit, and the exponent is moved from bias 1023 to
// 16383. A zero leaves mantissa and exponent at 0, so just its sign is stored.
void DoubleToExtended(double d, std::uint8_t* p) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  unsigned sign = static_cast<unsigned>(bits >> 63);
  int e = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t mantissa = 0;
  int exponent = 0;
  if (e == 0x7FF) {
    exponent = 0x7FFF;
    mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
  } else if (e != 0) {
    exponent = e - 1023 + 16383;
    mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
  } else if (fraction != 0) {  // a double denormal is a normal extended
    // Shifts the highest set bit up to bit 63 and lowers the exponent to match. The smallest
    // denormal has fraction 1, so msb is 0, the mantissa is 2^63 and the exponent 15309, which
    // stands for 2^-1074.
    int msb = 63 - std::countl_zero(fraction);
    mantissa = fraction << (63 - msb);
    exponent = 16383 - 1074 + msb;
  }
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  unsigned signExp = (sign << 15) | static_cast<unsigned>(exponent);
  p[8] = static_cast<std::uint8_t>(signExp);
  p[9] = static_cast<std::uint8_t>(signExp >> 8);
}

// Compares representations, not numbers: 0.0 and -0.0 differ here, while a NaN equals itself if
// its payload is the same. The == of doubles would say the opposite in both cases.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Compares the enumerators as numbers, so it relies on a wider integer kind having the larger
// value. A kind that is not an integer kind fits nothing.
bool FitsKind(std::int64_t v, ValueKind k) {
  return IsIntegerKind(k) && static_cast<int>(SmallestIntegerKind(v)) <= static_cast<int>(k);
}

// Joins little-endian byte pairs into UTF-16 units. The size is halved rounding down, so an odd
// last byte would be ignored.
std::u16string UnitsFromBytes(std::span<const std::uint8_t> bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return units;
}

// Walks the bytes once. pos_ moves forward only after a check that the bytes are there, so it
// never passes the end of data_ and Remaining() cannot wrap around. The "what" texts serve just
// the error messages.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  void ReadRoot(Object& root, std::size_t* end) {
    if (data_.size() < 4 || std::memcmp(data_.data(), kSignature, 4) != 0) {
      Fail(0, "not a component stream (no TPF0 signature)");
    }
    // The root counts as nesting level 1. Bytes after it are allowed, and end is set only when the
    // whole read has succeeded.
    pos_ = 4;
    ReadObject(1, root);
    // Bytes after the root widened the bound while reading; the stream itself must not need
    // them, or it could not be written again as it is.
    if (nodes_ > MaxNodes(pos_)) {
      Fail(pos_, "more than " + std::to_string(MaxNodes(pos_)) + " values in a stream of " +
                     std::to_string(pos_) + " bytes");
    }
    if (end) *end = pos_;
  }

 private:
  [[noreturn]] static void Fail(std::size_t offset, const std::string& what) {
    throw EReadError("offset " + std::to_string(offset) + ": " + what);
  }

  std::size_t Remaining() const { return data_.size() - pos_; }

  void Need(std::size_t n, const char* what) {
    // Compares n with what remains instead of adding it to pos_, a sum that could overflow for a
    // huge n.
    if (Remaining() < n) {
      Fail(pos_, std::string(what) + " needs " + std::to_string(n) + " bytes, only " +
                     std::to_string(Remaining()) + " remain");
    }
  }

  std::uint8_t Peek(const char* what) {
    if (Remaining() == 0) Fail(pos_, std::string("data ends where ") + what + " should begin");
    return data_[pos_];
  }

  std::uint8_t Byte(const char* what) {
    std::uint8_t b = Peek(what);
    ++pos_;
    return b;
  }

  std::span<const std::uint8_t> Take(std::size_t n, const char* what) {
    Need(n, what);
    auto r = data_.subspan(pos_, n);
    pos_ += n;
    return r;
  }

  std::uint64_t Unsigned(std::size_t n, const char* what) {
    auto b = Take(n, what);
    std::uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
    return v;
  }

  // Two's complement of n bytes, sign-extended.
  std::int64_t Signed(std::size_t n, const char* what) {
    std::uint64_t v = Unsigned(n, what);
    // Fills the bits above the value with ones when its top bit is set: the single byte 0xFE
    // becomes 0xFFFFFFFFFFFFFFFE, which is -2. Eight bytes need no filling, and a shift by 64
    // would be undefined.
    if (n < 8 && (v >> (8 * n - 1)) != 0) v |= ~std::uint64_t{0} << (8 * n);
    return static_cast<std::int64_t>(v);
  }

  std::string ShortString(const char* what) {
    std::size_t length = Byte(what);
    auto b = Take(length, what);
    return std::string(b.begin(), b.end());
  }

  // A 4-byte length of units of the given size, checked against what remains before anything
  // is allocated.
  std::span<const std::uint8_t> Counted(std::size_t unitSize, const char* what) {
    std::size_t at = pos_;
    std::uint64_t count = Unsigned(4, what);
    // Divides what remains rather than multiplying the count, so a large count cannot overflow.
    // With 7 bytes left and units of 2, a count of 3 passes and 4 is refused.
    if (count > Remaining() / unitSize) {
      Fail(at, std::string(what) + " of " + std::to_string(count) +
                   (unitSize == 1 ? " bytes" : " units") + " is longer than the " +
                   std::to_string(Remaining()) + " bytes that remain");
    }
    return Take(static_cast<std::size_t>(count) * unitSize, what);
  }

  void Enter(int depth, std::size_t at) {
    if (depth > kMaxNesting) {
      Fail(at, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
    }
  }

  // The bound here comes from the size of all the data, because the root's end is not known until
  // it has been read. ReadRoot repeats the test with the root's own length.
  void CountNode(std::size_t at) {
    if (++nodes_ > MaxNodes(data_.size())) {
      Fail(at, "more than " + std::to_string(MaxNodes(data_.size())) + " values in " +
                   std::to_string(data_.size()) + " bytes");
    }
  }

  // An integer value of any width, as an object's position or an item's order.
  std::int64_t IntegerValue(ValueKind& kind, const char* what) {
    std::size_t at = pos_;
    kind = static_cast<ValueKind>(Byte(what));
    switch (kind) {
      case ValueKind::Int8:
        return Signed(1, what);
      case ValueKind::Int16:
        return Signed(2, what);
      case ValueKind::Int32:
        return Signed(4, what);
      case ValueKind::Int64:
        return Signed(8, what);
      default:
        Fail(at, std::string(what) + " is not an integer (type " +
                     std::to_string(static_cast<int>(kind)) + ")");
    }
  }

  // Fills o as it goes, so that on failure it holds every property read whole.
  void ReadObject(int depth, Object& o) {
    std::size_t at = pos_;
    Enter(depth, at);
    CountNode(at);
    std::uint8_t first = Peek("an object");
    // A high nibble of F marks a prefix byte, and the low nibble holds the flags. Any other byte
    // is already the length of the class name, so it is only peeked at and left for ShortString.
    if ((first & 0xF0) == 0xF0) {
      ++pos_;
      o.flags = first & 0x0F;
      if (o.flags & ~(kInherited | kChildPos | kInline)) Fail(at, "unknown object flags");
      // A writer sets the prefix only for a flag; one without any cannot be written back.
      if (o.flags == 0) Fail(at, "object prefix without flags");
      if (o.flags & kChildPos) {
        std::size_t positionAt = pos_;
        std::int64_t position = IntegerValue(o.positionKind, "the child position");
        // The position may be stored in any integer width, even 64 bits, but the field holds 32.
        // The range test has to come before the cast, which would drop the upper bits.
        if (position < INT32_MIN || position > INT32_MAX) {
          Fail(positionAt, "child position out of range");
        }
        o.position = static_cast<std::int32_t>(position);
      }
    }
    std::size_t classAt = pos_;
    o.className = ShortString("the class name");
    if (o.className.empty()) Fail(classAt, "empty class name");
    o.name = ShortString("the object name");
    // A zero byte can end the properties because it would otherwise be the length of an empty
    // name, and the writer refuses to write such a name.
    while (Peek("a property name or the end of the properties") != 0) {
      o.properties.push_back(ReadProperty(depth));
    }
    ++pos_;
    while (Peek("a child object or the end of the children") != 0) {
      // The child is built apart and attached once it is whole. If reading it throws, o keeps its
      // own properties and the children completed before.
      Object child;
      ReadObject(depth + 1, child);
      o.children.push_back(std::move(child));
    }
    ++pos_;
  }

  Property ReadProperty(int depth) {
    Property p;
    p.name = ShortString("the property name");
    p.value = ReadValue(depth);
    return p;
  }

  // The depth is that of the enclosing level, and a list or collection goes one deeper. A list in
  // a property of the root is at level 2, and a list inside that one at level 3. Simple values add
  // a node but no level.
  Value ReadValue(int depth) {
    std::size_t at = pos_;
    CountNode(at);
    Value v;
    v.kind = static_cast<ValueKind>(Byte("a value"));
    switch (v.kind) {
      case ValueKind::Null:
        Fail(at, "end of list where a value should be");
      case ValueKind::List:
        Enter(depth + 1, at);
        while (Peek("a list element or the end of the list") != 0) {
          v.list.push_back(ReadValue(depth + 1));
        }
        ++pos_;
        break;
      case ValueKind::Int8:
        v.integer = Signed(1, "an 8-bit integer");
        break;
      case ValueKind::Int16:
        v.integer = Signed(2, "a 16-bit integer");
        break;
      case ValueKind::Int32:
        v.integer = Signed(4, "a 32-bit integer");
        break;
      case ValueKind::Int64:
      // A currency value stays the raw 64-bit integer from the stream. No scale is applied to it
      // here.
      case ValueKind::Currency:
        v.integer = Signed(8, "a 64-bit integer");
        break;
      case ValueKind::Extended: {
        auto b = Take(kExtendedSize, "an extended float");
        v.real = ExtendedToDouble(b.data());
        // Encodes the double again to see whether it lost anything. A mantissa of 2^63 + 1 rounds
        // to 2^63, the encodings differ, and the ten original bytes are kept beside the rounded
        // value. If they agree, bytes stays empty.
        std::uint8_t again[kExtendedSize];
        DoubleToExtended(v.real, again);
        if (std::memcmp(again, b.data(), kExtendedSize) != 0) v.bytes.assign(b.begin(), b.end());
        break;
      }
      case ValueKind::Single: {
        auto b = Take(4, "a single float");
        float f;
        std::memcpy(&f, b.data(), 4);
        v.real = f;
        // Each ordinary float survives the trip through double, so bytes is filled just for
        // patterns the conversions alter, as they can with a signalling NaN.
        float again = static_cast<float>(v.real);
        if (std::memcmp(&again, b.data(), 4) != 0) v.bytes.assign(b.begin(), b.end());
        break;
      }
      case ValueKind::Date:
      case ValueKind::Double:
        v.real = std::bit_cast<double>(Unsigned(8, "a double float"));
        break;
      case ValueKind::String: {
        std::size_t length = Byte("a string");
        v.text = Cp1252ToUtf8(Take(length, "a string"));
        break;
      }
      case ValueKind::LString:
        v.text = Cp1252ToUtf8(Counted(1, "a long string"));
        break;
      case ValueKind::WString: {
        auto b = Counted(2, "a wide string");
        std::u16string units = UnitsFromBytes(b);
        v.text = Utf16ToUtf8(units);
        // The text is kept as UTF-8, so the units are converted back and compared. The raw bytes
        // are stored only when the text alone could not reproduce them.
        if (Utf8ToUtf16(v.text) != units) v.bytes.assign(b.begin(), b.end());
        break;
      }
      case ValueKind::Utf8String: {
        auto b = Counted(1, "a UTF-8 string");
        v.text.assign(b.begin(), b.end());
        break;
      }
      case ValueKind::Ident:
        v.text = ShortString("an identifier");
        break;
      case ValueKind::False:
      case ValueKind::True:
      case ValueKind::Nil:
        break;
      case ValueKind::Binary: {
        auto b = Counted(1, "binary data");
        v.bytes.assign(b.begin(), b.end());
        break;
      }
      case ValueKind::Set:
        // An empty name ends the set, so no element can be empty. The elements are plain names and
        // are not counted as nodes.
        for (;;) {
          std::string name = ShortString("a set element");
          if (name.empty()) break;
          v.names.push_back(std::move(name));
        }
        break;
      case ValueKind::Collection:
        Enter(depth + 1, at);
        {
          // Items of enclosing collections may already lie below mark. If an outer collection has
          // gathered two items when its third holds a collection, the inner mark is 2, and the
          // inner items leave again before the third is pushed.
          const std::size_t mark = items_.size();
          while (Peek("a collection item or the end of the collection") != 0) {
            items_.push_back(ReadItem(depth + 1));
          }
          MoveOut(items_, mark, v.items);
        }
        ++pos_;
        break;
      default:
        Fail(at, "unknown value type " + std::to_string(static_cast<int>(v.kind)));
    }
    return v;
  }

  CollectionItem ReadItem(int depth) {
    CountNode(pos_);
    CollectionItem item;
    // Reads data_[pos_] without a check of its own, so the caller must have peeked at a byte
    // first, as ReadValue does. An integer kind here is the optional order, and without one
    // item.order stays unset.
    if (IsIntegerKind(static_cast<ValueKind>(data_[pos_]))) {
      item.order = IntegerValue(item.orderKind, "the item order");
    }
    std::size_t at = pos_;
    if (Byte("a collection item") != static_cast<std::uint8_t>(ValueKind::List)) {
      Fail(at, "collection item does not begin with a list marker");
    }
    const std::size_t mark = properties_.size();
    while (Peek("a property name or the end of the item") != 0) {
      properties_.push_back(ReadProperty(depth));
    }
    ++pos_;
    MoveOut(properties_, mark, item.properties);
    return item;
  }

  // The items of a collection and the properties of an item are gathered on top of a list kept
  // for the whole read (those nested in them above their own) and moved out from mark in one
  // block of their number: a list grown one by one takes and lets go of several blocks, which
  // scatters a large layout's tree over the heap and makes the allocator's work grow with it.
  template <class T>
  static void MoveOut(std::vector<T>& gathered, std::size_t mark, std::vector<T>& out) {
    const auto first = gathered.begin() + static_cast<std::ptrdiff_t>(mark);
    // The iterators are random access, so assign knows the number of elements and allocates once.
    // The erase then removes the emptied elements but keeps the capacity of gathered for the next
    // collection or item.
    out.assign(std::make_move_iterator(first), std::make_move_iterator(gathered.end()));
    gathered.erase(first, gathered.end());
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t nodes_ = 0;
  std::vector<Property> properties_;   // of the items being read, innermost last
  std::vector<CollectionItem> items_;  // of the collections being read, innermost last
};

// Encodes what it is given as it comes; the depths and counts are the reader's, counted as it
// counts them. One that does not keep the bytes only counts them, by the same steps, so that
// the size it tells is always that of the stream it would write.
class Writer final : public ObjectSink {
 public:
  explicit Writer(bool keepBytes) : keepBytes_(keepBytes) { Raw(std::span(kSignature)); }

  // The bound on nodes depends on the final size, so it is tested here and not while writing. The
  // bytes are moved out, so this can be called just once.
  std::vector<std::uint8_t> Finish() {
    Check();
    return std::move(out_);
  }

  std::size_t FinishedSize() {
    Check();
    return size_;
  }

  // Properties and children each end with a zero byte, the second written by CloseObject. An
  // object without flags, of class "TA" and name "B", takes 02 T A 01 B 00 00: seven bytes, or
  // eleven with the signature.
  void WriteObject(const Object& o) {
    OpenObject(o);
    for (const Property& p : o.properties) WriteProperty(p.name, p.value);
    Byte(0);
    for (const Object& child : o.children) WriteObject(child);
    CloseObject();
  }

  void BeginObject(Object header) override { OpenObject(header); }
  void AddProperty(std::string_view name, const Value& value) override {
    WriteProperty(name, value);
  }
  void BeginCollection(std::string_view name) override {
    PropertyName(name);
    // The collection is itself a value and WriteValue is not run for it here, so its node is
    // counted by hand.
    ++nodes_;
    OpenCollection();
  }
  void BeginItem(CollectionItem item) override { OpenItem(item); }
  void EndItem() override { Byte(0); }
  void EndCollection() override { CloseCollection(); }
  void EndProperties() override { Byte(0); }
  void EndObject() override { CloseObject(); }

 private:
  [[noreturn]] static void Fail(const std::string& what) {
    throw EWriteError("cannot write " + what);
  }

  // What the reader would refuse is not written: it would be lost at the next reading.
  void Check() const {
    if (nodes_ > MaxNodes(size_)) {
      Fail(std::to_string(nodes_) + " values in a stream of " + std::to_string(size_) +
           " bytes, more than can be read");
    }
  }

  void Byte(std::uint8_t b) {
    ++size_;
    if (keepBytes_) out_.push_back(b);
  }
  void Kind(ValueKind k) { Byte(static_cast<std::uint8_t>(k)); }

  void Unsigned(std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  void Raw(std::string_view s) {
    size_ += s.size();
    if (keepBytes_) out_.insert(out_.end(), s.begin(), s.end());
  }
  void Raw(std::span<const std::uint8_t> b) {
    size_ += b.size();
    if (keepBytes_) out_.insert(out_.end(), b.begin(), b.end());
  }

  void ShortString(std::string_view s, const char* what) {
    if (s.size() > 255) Fail(std::string(what) + " longer than 255 bytes: " + std::string(s));
    Byte(static_cast<std::uint8_t>(s.size()));
    Raw(s);
  }

  void Count(std::size_t n, const char* what) {
    if (n > UINT32_MAX) Fail(std::string(what) + " longer than 4 GiB");
    Unsigned(n, 4);
  }

  // In the kind asked for, widened when the value does not fit it.
  void Integer(std::int64_t v, ValueKind kind) {
    // 300 asked for as Int8 goes out as Int16, while 5 asked for as Int32 keeps its four bytes, so
    // a width that was read is preserved. A kind that is no integer kind is replaced as well.
    if (!FitsKind(v, kind)) kind = SmallestIntegerKind(v);
    Kind(kind);
    switch (kind) {
      case ValueKind::Int8:
        return Unsigned(static_cast<std::uint64_t>(v), 1);
      case ValueKind::Int16:
        return Unsigned(static_cast<std::uint64_t>(v), 2);
      case ValueKind::Int32:
        return Unsigned(static_cast<std::uint64_t>(v), 4);
      default:
        return Unsigned(static_cast<std::uint64_t>(v), 8);
    }
  }

  // The reader's bound on nesting, counted as it counts.
  void Enter(int depth) {
    if (depth > kMaxNesting)
      Fail("values nested deeper than " + std::to_string(kMaxNesting) + " levels");
  }

  // The object's own fields; its properties follow, a level deeper than its parent's.
  void OpenObject(const Object& o) {
    // The level stays raised through the properties and children until CloseObject lowers it, so
    // each object opened must be closed before its next sibling begins.
    Enter(++depth_);
    ++nodes_;
    std::uint8_t flags = o.flags & (kInherited | kChildPos | kInline);
    if (flags) {
      Byte(0xF0 | flags);
      if (flags & kChildPos) Integer(o.position, o.positionKind);
    }
    // Without a prefix a length byte of 0 would end the parent's children and one of 0xF0 or
    // more would read as a prefix.
    if (o.className.empty() || (!flags && o.className.size() >= 0xF0)) {
      Fail("the class name \"" + o.className + "\"");
    }
    // With a prefix byte in front the class name may take up to 255 bytes; without one the test
    // above stops it at 239.
    ShortString(o.className, "a class name");
    ShortString(o.name, "an object name");
  }

  void CloseObject() {
    Byte(0);
    --depth_;
  }

  void PropertyName(std::string_view name) {
    if (name.empty()) Fail("a property without a name");
    ShortString(name, "a property name");
  }

  void WriteProperty(std::string_view name, const Value& value) {
    PropertyName(name);
    WriteValue(value);
  }

  void OpenCollection() {
    Enter(depth_ + 1);
    Kind(ValueKind::Collection);
    ++depth_;
  }

  void OpenItem(const CollectionItem& item) {
    ++nodes_;
    // Tests whether an order is present, not its value, so an order of 0 is written too.
    if (item.order) Integer(*item.order, item.orderKind);
    Kind(ValueKind::List);
  }

  void CloseCollection() {
    Byte(0);
    --depth_;
  }

  void WriteString(const Value& v) {
    if (v.kind == ValueKind::String || v.kind == ValueKind::LString) {
      // Text that the code page cannot hold goes as a wide string rather than be lost.
      if (auto single = Utf8ToCp1252(v.text)) {
        // The limit applies to the length in the code page, not in UTF-8: 200 letters "é" take 400
        // bytes in v.text but 200 here, and still fit a short string. A longer one is raised to
        // LString, and an LString stays one however short it is.
        if (v.kind == ValueKind::String && single->size() <= 255) {
          Kind(ValueKind::String);
          Byte(static_cast<std::uint8_t>(single->size()));
        } else {
          Kind(ValueKind::LString);
          Count(single->size(), "a long string");
        }
        Raw(*single);
        return;
      }
    }
    if (v.kind == ValueKind::Utf8String) {
      Kind(ValueKind::Utf8String);
      Count(v.text.size(), "a UTF-8 string");
      Raw(v.text);
      return;
    }
    Kind(ValueKind::WString);
    // The raw units are used only while they still decode to v.text. Once the text has been
    // changed they no longer match, and the units are made from the new text instead.
    if (!v.bytes.empty() && v.bytes.size() % 2 == 0 &&
        Utf16ToUtf8(UnitsFromBytes(v.bytes)) == v.text) {
      Count(v.bytes.size() / 2, "a wide string");
      Raw(v.bytes);
      return;
    }
    std::u16string units = Utf8ToUtf16(v.text);
    Count(units.size(), "a wide string");
    for (char16_t u : units) Unsigned(u, 2);
  }

  void WriteValue(const Value& v) {
    ++nodes_;
    switch (v.kind) {
      case ValueKind::Null:
        Fail("an end-of-list marker as a value");
      case ValueKind::List: {
        Enter(depth_ + 1);
        Kind(v.kind);
        // The depth has to be back at its old value when this case ends, or the values after the
        // list would be counted one level too deep.
        const TemporaryChange deeper(depth_, depth_ + 1);
        for (const Value& e : v.list) WriteValue(e);
        return Byte(0);
      }
      case ValueKind::Int8:
      case ValueKind::Int16:
      case ValueKind::Int32:
      case ValueKind::Int64:
        return Integer(v.integer, v.kind);
      case ValueKind::Currency:
        Kind(v.kind);
        return Unsigned(static_cast<std::uint64_t>(v.integer), 8);
      case ValueKind::Extended: {
        Kind(v.kind);
        // The stored bytes win only if they still decode to exactly v.real. When real has been set
        // to another number since reading, the stale bytes are passed over and the new number is
        // encoded.
        if (v.bytes.size() == kExtendedSize && SameBits(ExtendedToDouble(v.bytes.data()), v.real)) {
          return Raw(v.bytes);
        }
        std::uint8_t b[kExtendedSize];
        DoubleToExtended(v.real, b);
        return Raw(b);
      }
      case ValueKind::Single: {
        Kind(v.kind);
        // A double that no float matches exactly is rounded here, so 0.1 set as a double reads
        // back as the float nearest to it.
        float f = static_cast<float>(v.real);
        if (v.bytes.size() == 4) {
          float read;
          std::memcpy(&read, v.bytes.data(), 4);
          if (SameBits(read, v.real)) return Raw(v.bytes);
        }
        return Unsigned(std::bit_cast<std::uint32_t>(f), 4);
      }
      case ValueKind::Date:
      case ValueKind::Double:
        Kind(v.kind);
        return Unsigned(std::bit_cast<std::uint64_t>(v.real), 8);
      case ValueKind::String:
      case ValueKind::LString:
      case ValueKind::WString:
      case ValueKind::Utf8String:
        return WriteString(v);
      case ValueKind::Ident:
        Kind(v.kind);
        return ShortString(v.text, "an identifier");
      case ValueKind::False:
      case ValueKind::True:
      case ValueKind::Nil:
        return Kind(v.kind);
      case ValueKind::Binary:
        Kind(v.kind);
        Count(v.bytes.size(), "binary data");
        return Raw(v.bytes);
      case ValueKind::Set:
        Kind(v.kind);
        // An empty name would be read as the end of the set, and the names after it would be taken
        // for whatever follows.
        for (const std::string& name : v.names) {
          if (name.empty()) Fail("an empty set element");
          ShortString(name, "a set element");
        }
        return Byte(0);
      case ValueKind::Collection:
        OpenCollection();
        for (const CollectionItem& item : v.items) {
          OpenItem(item);
          for (const Property& p : item.properties) WriteProperty(p.name, p.value);
          Byte(0);
        }
        return CloseCollection();
    }
    // Reached only when the kind is none of the cases above, since each of them returns or throws.
    Fail("a value of unknown kind " + std::to_string(static_cast<int>(v.kind)));
  }

  const bool keepBytes_;
  std::vector<std::uint8_t> out_;  // empty unless the bytes are kept
  std::size_t size_ = 0;           // of the stream, kept or not
  std::size_t nodes_ = 0;
  int depth_ = 0;  // of the values being written, as the reader counts it
};

}  // namespace

Object ReadBinary(std::span<const std::uint8_t> data, std::size_t* end) {
  Object root;
  Reader(data).ReadRoot(root, end);
  return root;
}

// Fills the caller's object, which therefore keeps what was read before an exception. Properties
// and children are appended and nothing is cleared first, so root should start out empty. Bytes
// after the root are accepted without being reported.
void ReadBinaryInto(std::span<const std::uint8_t> data, Object& root) {
  Reader(data).ReadRoot(root, nullptr);
}

std::vector<std::uint8_t> WriteBinary(const Object& root) {
  Writer writer(true);
  writer.WriteObject(root);
  return writer.Finish();
}

// The writer lives only for this call, so produce must not keep the reference to it. The stream is
// checked after produce returns.
std::vector<std::uint8_t> WriteBinary(const std::function<void(ObjectSink&)>& produce) {
  Writer writer(true);
  produce(writer);
  return writer.Finish();
}

// Runs the whole of produce, with the same checks and exceptions as a real write, but stores no
// bytes. The result includes the four bytes of the signature.
std::size_t BinarySize(const std::function<void(ObjectSink&)>& produce) {
  Writer writer(false);
  produce(writer);
  return writer.FinishedSize();
}

}  // namespace stream
