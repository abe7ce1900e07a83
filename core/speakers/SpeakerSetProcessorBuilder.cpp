/*
 * Translates a layout record into calls on an empty panner, resolving the record's indices into
 * speaker pointers. Real speakers come first because virtual speakers refer to them, and triangles
 * come last because they refer to both. The finished panner reaches the caller only after the
 * whole record has been accepted.
 */
#include "speakers/SpeakerSetProcessorBuilder.h"

#include <stdexcept>
#include <vector>

namespace halvox::velk {

void SpeakerSetProcessorBuilder::create(std::unique_ptr<ISpatializer>& out, std::int32_t format,
                                        std::unique_ptr<ISpeakerSetProcessor> processor)
{
    const SpeakerLayout* layout = findSpeakerLayout(format);
    if (layout == nullptr)
        throw std::out_of_range("no such output format");
    create(out, *layout, std::move(processor));
}

void SpeakerSetProcessorBuilder::create(std::unique_ptr<ISpatializer>& out, const SpeakerLayout& layout,
                                        std::unique_ptr<ISpeakerSetProcessor> processor)
{
    // Handles by channel; the LFE channel keeps an empty one.
    std::vector<ISpeaker*> speakers;
    speakers.reserve(layout.speakers.size());
    for (std::uint64_t channel = 0; channel < layout.speakers.size(); ++channel) {
        const auto& s = layout.speakers[channel];
        switch (s.type) {
        case LayoutSpeaker::Regular:
            speakers.push_back(processor->addSpeaker(s.position, channel));
            break;
        case LayoutSpeaker::Lfe:
            processor->addLfeSpeaker(channel);
            // The null placeholder keeps list index and channel equal: with an LFE at channel 3,
            // index 4 still finds the speaker on channel 4.
            speakers.push_back(nullptr);
            break;
        default:
            throw std::out_of_range("no such speaker type");
        }
    }

    std::vector<IVirtualSpeaker*> virtuals;
    virtuals.reserve(layout.virtualSpeakers.size());
    for (const auto& v : layout.virtualSpeakers) {
        std::vector<ISpeaker*> listed;
        listed.reserve(v.speakers.size());
        // An index past the list throws std::out_of_range. The index of an LFE channel yields
        // null, which a virtual speaker cannot take, so a record must list regular speakers only.
        for (const auto index : v.speakers)
            listed.push_back(speakers.at(index));
        virtuals.push_back(processor->addVirtualSpeaker(v, listed));
    }

    for (const auto& t : layout.triangles) {
        ISurroundSpeaker* vertices[3] = {};
        for (int k = 0; k < 3; ++k) {
            const auto& vertex = t.vertices[k];
            switch (vertex.kind) {
            case LayoutTriangle::Vertex::Real:
                // An LFE index gives a null vertex here, and addTriangle then drops the whole
                // triangle.
                vertices[k] = speakers.at(vertex.index);
                break;
            case LayoutTriangle::Vertex::Virtual:
                vertices[k] = virtuals.at(vertex.index);
                break;
            default:
                throw std::out_of_range("no such speaker kind");
            }
        }
        processor->addTriangle(vertices[0], vertices[1], vertices[2]);
    }

    // Last step on purpose: an exception above destroys the partly filled panner and leaves out
    // untouched.
    out = std::move(processor);
}

} // namespace halvox::velk
