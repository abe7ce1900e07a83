/*
 * Looks up constant pairs in either direction behind an interface that hides the table's size.
 * Results are returned by value, and a failed search throws instead of yielding a default, so
 * callers need no sentinel.
 */
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace tamb {

template <typename K, typename V>
class IDictionary {
public:
    virtual ~IDictionary() = default;
    virtual K keyOf(const V& value) const = 0;
    virtual V valueOf(const K& key) const = 0;
};

// Fixed two-way table; linear search, first match wins.
template <typename K, typename V, std::size_t N>
class Dictionary : public IDictionary<K, V> {
public:
    struct Pair {
        K key;
        V value;
    };

    constexpr explicit Dictionary(const std::array<Pair, N>& p) : pairs(p) {}

    K keyOf(const V& value) const override
    {
        // If several pairs share a value, the earliest one supplies the key, so a round trip from
        // a later key returns the earlier key.
        for (const auto& p : pairs)
            if (p.value == value)
                return p.key;
        throw std::out_of_range("key doesn't exist");
    }

    V valueOf(const K& key) const override
    {
        for (const auto& p : pairs)
            if (p.key == key)
                return p.value;
        throw std::out_of_range("key doesn't exist");
    }

    static constexpr std::size_t size() { return N; }
    const std::array<Pair, N>& entries() const { return pairs; }

private:
    std::array<Pair, N> pairs;
};

} // namespace tamb
