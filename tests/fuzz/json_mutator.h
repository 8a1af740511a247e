#pragma once
// A JSON-aware mutator for the targets that read JSON documents. Byte flips mostly make text
// that is no longer JSON and stops at the parser; the faults worth finding sit behind it, where
// a node has the wrong kind ("name": 5, a component that is a number, a list where a record
// belongs). So most mutations parse the input, change one node's kind or value, move, copy or
// drop a node, and write the document back; the rest are libFuzzer's own byte mutations, which
// keep the parser itself covered.
//   #include "json_mutator.h"
//   SS_JSON_MUTATOR   // at file scope, next to LLVMFuzzerTestOneInput
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace ss::fuzz {

using nlohmann::json;

inline void Collect(json& node, std::vector<json*>& out) {
    out.push_back(&node);
    if (node.is_object() || node.is_array())
        for (auto& child : node) Collect(child, out);
}

// Values of every kind, with the edges of each: what a hand-edited file might hold.
inline json AnyValue(std::minstd_rand& rng, const std::vector<json*>& nodes) {
    switch (rng() % 16) {
        case 0:
            return nullptr;
        case 1:
            return rng() % 2 == 0;
        case 2:
            return static_cast<int64_t>(rng() % 64) - 8;
        case 3:
            return std::numeric_limits<int64_t>::max();
        case 4:
            return std::numeric_limits<int32_t>::min();
        case 5:
            return static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1;
        case 6:
            return 1e39;
        case 7:
            return -3.5e300;
        case 8:
            return 0.5;
        case 9:
            return "";
        case 10:
            return "#ff8000";
        case 11:
            return json::array();
        case 12:
            return json::object();
        case 13:
            return json::array({1, 2, 3});
        default: {
            // A copy of another node of the document: right shapes in wrong places.
            const json& other = *nodes[rng() % nodes.size()];
            return other;
        }
    }
}

inline size_t Mutate(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand rng(seed);
    json doc = json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || rng() % 5 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const unsigned rounds = 1 + rng() % 3;
    for (unsigned round = 0; round < rounds; ++round) {
        // Collected afresh each round: the last change may have freed nodes.
        std::vector<json*> nodes;
        Collect(doc, nodes);
        json& target = *nodes[rng() % nodes.size()];
        switch (rng() % 4) {
            case 0: {  // a value of another kind
                json value = AnyValue(rng, nodes);
                target = std::move(value);
                break;
            }
            case 1:  // drop a member or an element
                if (target.is_object() && !target.empty()) {
                    auto it = target.begin();
                    std::advance(it, rng() % target.size());
                    target.erase(it.key());
                } else if (target.is_array() && !target.empty()) {
                    target.erase(target.begin() + static_cast<long>(rng() % target.size()));
                }
                break;
            case 2:  // a member renamed, or a new member or element of any kind
                if (target.is_object() && !target.empty() && rng() % 2 == 0) {
                    auto it = target.begin();
                    std::advance(it, rng() % target.size());
                    const json* other = nodes[rng() % nodes.size()];
                    std::string name = it.key();
                    if (other->is_object() && !other->empty()) name = other->begin().key();
                    json moved = it.value();
                    target.erase(it.key());
                    target[name + (rng() % 4 == 0 ? "x" : "")] = std::move(moved);
                } else if (target.is_object()) {
                    json value = AnyValue(rng, nodes);
                    target["k" + std::to_string(rng() % 4)] = std::move(value);
                } else if (target.is_array()) {
                    json value = AnyValue(rng, nodes);
                    target.push_back(std::move(value));
                }
                break;
            default:  // an element repeated
                if (target.is_array() && !target.empty()) {
                    json copy = target[rng() % target.size()];
                    target.push_back(std::move(copy));
                }
                break;
        }
    }
    std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

}  // namespace ss::fuzz

#define SS_JSON_MUTATOR                                                                                    \
    extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) { \
        return ss::fuzz::Mutate(data, size, maxSize, seed);                                                \
    }
