#pragma once

#include <cstddef>

// What the binary and text forms read at most, so that damaged input costs bounded memory and
// stack.
namespace stream {

// The deepest nesting of objects, lists and collections that either form reads: far beyond any
// real window description or layout, and shallow enough that damaged input cannot exhaust the
// stack.
inline constexpr int kMaxNesting = 64;
// The most nodes (objects, collection items and values) either form reads from a stream of
// size bytes, and the binary writer writes into one. A node of the tree takes some two hundred
// bytes however few bytes encode it, so the count, not the input's size alone, bounds the
// memory a damaged stream can claim: a fixed allowance (some 16 MB of tree), beyond it one node
// for every four bytes, which real streams never come near (a layout item with a caption and
// its usage takes ten bytes a node, an empty one two), and never more than a million nodes
// (some 200 MB of tree) whatever the size. A layout of a hundred thousand items with captions
// and usage takes some 400 000.
inline constexpr std::size_t kNodeAllowance = std::size_t{1} << 16;
inline constexpr std::size_t kBytesPerNode = 4;
inline constexpr std::size_t kMaxNodes = std::size_t{1} << 20;
inline constexpr std::size_t MaxNodes(std::size_t size) {
  const std::size_t justified = kNodeAllowance + size / kBytesPerNode;
  return justified < kMaxNodes ? justified : kMaxNodes;
}

}  // namespace stream
