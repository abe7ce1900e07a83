/*
 * Computes and shows the magnitude of a head-related response before and after the Clarity stage.
 * A plain update fetches the response for the position into a shared buffer, transforms it and
 * plots it. A Clarity update transforms that same buffer again, runs the Clarity core over the
 * spectra and plots the result, so it needs a plain update before it. Changes made while the graph
 * is hidden or disabled are only stored, and visibilityChanged catches up on them.
 */
#include "editor/graph/FrequencyResponseGraphComponent.h"

#include "plugin/HalvoxAudioProcessor.h"

#include "clarity/RmsSpectrum.h"
#include "data/Hrir.h"
#include "data/HrirReader.h"
#include "data/Wav.h"

#include <algorithm>
#include <cmath>

namespace halvox {

namespace {

constexpr int bottomMargin = 24;

// Reads the set of the graph's rate; any data-file failure leaves the graph without one,
// and the next graph tries again.
std::shared_ptr<const velk::IHrir> loadResponses(velk::IHrir& set, const std::string& dataFolder)
{
    try {
        auto loaded = set.loadSet(FrequencyResponseGraphComponent::sampleRate, dataFolder);
        // An empty set counts as a failure too, so a non-null responseSet has at least one sample.
        if (loaded && loaded->getHrirLength() > 0)
            return loaded;
    } catch (...) {
    }
    return nullptr;
}

// The largest power of two not above length, 0 for 0.
std::uint64_t transformHalfLength(std::size_t length)
{
    // Length 300 gives 256: p doubles from 1, and 512 ends the loop. The analyzer then uses only
    // the first 256 samples.
    std::uint64_t n = 0;
    for (std::uint64_t p = 1; p <= length; p *= 2)
        n = p;
    return n;
}

// Whole degrees towards zero, as the set's grid takes them; nothing beyond a full turn.
int wholeDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // The cast drops the fraction, so -30.7 becomes -30. The clamp keeps huge values inside the
    // range of int, where the cast is defined.
    return static_cast<int>(std::clamp(degrees, -360.0f, 360.0f));
}

std::size_t lengthOf(const std::shared_ptr<const velk::IHrir>& set) { return set ? set->getHrirLength() : 0; }

} // namespace

velk::IHrir& FrequencyResponseGraphComponent::sharedHrirSet()
{
    static velk::Hrir set(std::make_unique<velk::HrirReader>(std::make_unique<velk::file::WavFactory>(),
                                                             velk::upsampleByZeroInsertion));
    return set;
}

FrequencyResponseGraphComponent::FrequencyResponseGraphComponent(const juce::String& componentName)
    : FrequencyResponseGraphComponent(componentName, sharedHrirSet(), getDataDirectory())
{
}

// Members are built in the header's order, which matters here: axis comes before everything that
// reads or refers to it, and responseSet before the buffer and the analyzer that take their sizes
// from it. Without a set both sizes are passed as 0.
FrequencyResponseGraphComponent::FrequencyResponseGraphComponent(const juce::String& componentName,
                                                                 velk::IHrir& hrirSet, const std::string& dataFolder)
    : juce::Component(componentName),
      responseSet(loadResponses(hrirSet, dataFolder)),
      response(2, lengthOf(responseSet)),
      analyzer(transformHalfLength(lengthOf(responseSet)), sampleRate, axis.maximumFrequency)
{
    if (responseSet)
        clarityCore = std::make_unique<velk::ClarityCore>(clarity, analyzer.getN(), velk::RmsSpectrumFactory());
    // The grid is added first so that the curves are drawn over it.
    addAndMakeVisible(grid);
    addAndMakeVisible(plotter);
}

void FrequencyResponseGraphComponent::setPosition(const velk::SphericalPosition& p)
{
    if (p.getAzimuth() == position.getAzimuth() && p.getElevation() == position.getElevation())
        return;
    position = p;
    if (isComputing())
        updatePlainCurve();
}

void FrequencyResponseGraphComponent::setClarity(float fraction)
{
    if (fraction == clarity)
        return;
    clarity = fraction;
    if (isComputing())
        updateClarityCurve();
}

void FrequencyResponseGraphComponent::visibilityChanged()
{
    if (!isComputing())
        return;
    // The plain curve goes first because it fills the response that the Clarity curve reads.
    updatePlainCurve();
    updateClarityCurve();
}

void FrequencyResponseGraphComponent::resized()
{
    // A component lower than the margin gives up its whole height, which leaves 0 and not a
    // negative height.
    const auto area = getLocalBounds().withTrimmedBottom(std::min(bottomMargin, getHeight()));
    grid.setBounds(area);
    plotter.setBounds(area);
}

std::size_t FrequencyResponseGraphComponent::ear() const
{
    // Azimuth 30 picks channel 1; -30, 0 and 180 pick channel 0.
    const float azimuth = position.getAzimuth();
    return azimuth > 0.0f && azimuth != 180.0f ? 1 : 0;
}

// The azimuth is cut to whole degrees and then negated: 30.7 asks the set for -30.
void FrequencyResponseGraphComponent::updatePlainCurve()
{
    if (!responseSet)
        return;
    // The set counts azimuths positive to the left; whole degrees, no warp, no head rotation.
    responseSet->getHrir(response, -wholeDegrees(position.getAzimuth()), wholeDegrees(position.getElevation()));
    analyzer.forward(response);
    plotter.setPlainCurve(analyzer.magnitudesDb(ear()), analyzer.getBinSpacing());
}

void FrequencyResponseGraphComponent::updateClarityCurve()
{
    if (!responseSet)
        return;
    // The last Clarity pass changed the spectra in place, so they are made afresh; otherwise the
    // stage would pile up with each change. clarityCore exists whenever responseSet does.
    analyzer.forward(response);
    clarityCore->process(analyzer.getSpectra());
    plotter.setClarityCurve(analyzer.magnitudesDb(ear()), analyzer.getBinSpacing());
}

} // namespace halvox
