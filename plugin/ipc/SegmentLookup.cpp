#include "plugin/ipc/SegmentLookup.h"

#include <boost/interprocess/managed_shared_memory.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace halvoxIPC {

namespace bip = boost::interprocess;

namespace {

// The publisher's segment type and the layout Boost gives it.
using Segment = bip::managed_shared_memory;
using Manager = Segment::segment_manager;
using Index = Manager::named_index_t;
using NodeTraits = Index::node_traits;
using Node = NodeTraits::node;
using ValueTraits = Index::value_traits;
using Value = Index::value_type;
using SizeType = Manager::size_type;
using BlockHeader = bip::ipcdetail::block_header<SizeType>;

constexpr std::size_t userOffset =
    bip::ipcdetail::shmem_open_or_create<Manager::memory_algorithm>::type::ManagedOpenOrCreateUserOffset;
// Boost's word at the start of the mapping once the creator finished (its InitializedSegment).
constexpr std::uint32_t initialisedSegment = 2;
// A red-black tree of n nodes is at most 2 log2(n + 1) deep; 64 steps cover any index that
// fits in a segment.
constexpr int maxSteps = 64;

class Mapping {
public:
    Mapping(void* base, std::size_t size) : begin(reinterpret_cast<std::uintptr_t>(base)), size(size) {}

    // Whether [p, p + bytes) lies inside the mapping and p is aligned as asked.
    bool holds(const void* p, std::size_t bytes, std::size_t alignment) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return at >= begin && at - begin <= size && bytes <= size - (at - begin) && at % alignment == 0;
    }

private:
    std::uintptr_t begin;
    std::size_t size;
};

bool isPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

} // namespace

SegmentLookup lookUpHeadRotation(void* base, std::size_t size, HeadRotation::Data*& object)
{
    // The publisher creates 65,536 bytes; a truncated or foreign segment is no publisher.
    if (base == nullptr || size != segmentSize || size < userOffset + sizeof(Manager))
        return SegmentLookup::refused;
    const Mapping mapping(base, size);
    auto* bytes = static_cast<unsigned char*>(base);

    // A creator that died before it finished leaves 0 or 1 here; Boost's own open would wait
    // for ever.
    const auto state = std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(bytes)).load();
    if (state != initialisedSegment)
        return SegmentLookup::refused;

    auto* manager = reinterpret_cast<Manager*>(bytes + userOffset);
    // The allocator records the size it manages: it must be the rest of the mapping.
    if (manager->get_size() != size - userOffset)
        return SegmentLookup::refused;

    // The index's header node lies inside the manager; the tree hangs from its parent.
    const Node* header = boost::movelib::to_raw_pointer(manager->named_end().base().pointed_node());
    if (!mapping.holds(header, sizeof(Node), alignof(Node)))
        return SegmentLookup::refused;

    const std::string_view key(objectName);
    const Node* node = boost::movelib::to_raw_pointer(NodeTraits::get_parent(header));
    for (int step = 0; node != nullptr; ++step) {
        if (step == maxSteps || node == header || !mapping.holds(node, sizeof(Value), alignof(Value)))
            return SegmentLookup::refused;
        const Value* value = boost::movelib::to_raw_pointer(ValueTraits::to_value_ptr(NodeTraits::node_ptr(const_cast<Node*>(node))));
        const BlockHeader* headerAt = value->get_block_header();
        if (!mapping.holds(headerAt, sizeof(BlockHeader), alignof(BlockHeader)))
            return SegmentLookup::refused;
        // One copy: a racing writer cannot change what the checks below decided on.
        BlockHeader block(0, 1, bip::anonymous_type, 1, 0);
        std::memcpy(static_cast<void*>(&block), headerAt, sizeof(BlockHeader));
        if (block.sizeof_char() != sizeof(char) || !isPowerOfTwo(block.m_value_alignment) ||
            block.m_value_alignment > 64 || block.m_value_bytes > size)
            return SegmentLookup::refused;
        const auto* nameAt = reinterpret_cast<const char*>(headerAt) + block.name_offset();
        if (!mapping.holds(nameAt, std::size_t(block.name_length()) + 1, 1))
            return SegmentLookup::refused;

        // Boost's order: shorter names first, then the characters.
        const std::string_view name(nameAt, block.name_length());
        const int order = key.size() != name.size() ? (key.size() < name.size() ? -1 : 1) : key.compare(name);
        if (order == 0) {
            auto* found = reinterpret_cast<unsigned char*>(const_cast<BlockHeader*>(headerAt)) + block.value_offset();
            if (block.alloc_type() != bip::named_type || block.m_value_bytes != sizeof(HeadRotation::Data) ||
                block.m_value_alignment != alignof(HeadRotation::Data) ||
                !mapping.holds(found, sizeof(HeadRotation::Data), alignof(HeadRotation::Data)))
                return SegmentLookup::refused;
            object = reinterpret_cast<HeadRotation::Data*>(found);
            return SegmentLookup::found;
        }
        node = boost::movelib::to_raw_pointer(order < 0 ? NodeTraits::get_left(node) : NodeTraits::get_right(node));
    }
    return SegmentLookup::absent;
}

} // namespace halvoxIPC
