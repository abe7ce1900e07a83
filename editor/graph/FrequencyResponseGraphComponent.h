#pragma once

#include "editor/graph/FrequencyAxis.h"
#include "editor/graph/FrequencyResponseGridComponent.h"
#include "editor/graph/PlotterComponent.h"
#include "editor/graph/SpectrumAnalyzer.h"

#include "buffers/MultichannelBuffer.h"
#include "buffers/SphericalPosition.h"
#include "clarity/ClarityCore.h"
#include "data/IHrir.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace halvox {

class IFrequencyResponseGraphComponent {
public:
    virtual ~IFrequencyResponseGraphComponent() = default;
    // Only a new azimuth or elevation counts; the plain curve follows while the graph is shown.
    virtual void setPosition(const velk::SphericalPosition& position) = 0;
    // Clarity / 100; the Clarity curve follows while the graph is shown.
    virtual void setClarity(float fraction) = 0;
};

// What the Clarity control does to a head-related response: its magnitude between 500 Hz
// and 20 kHz without and with the Clarity stage. It works on its own 48 kHz response set on
// the message thread, whatever rate the engine runs at, and computes only while shown.
class FrequencyResponseGraphComponent : public IFrequencyResponseGraphComponent, public juce::Component {
public:
    static constexpr int sampleRate = 48000;

    // The editor's graph: the process-wide 48 kHz set, read from the plug-in's data folder.
    explicit FrequencyResponseGraphComponent(const juce::String& componentName = "frequency response graph");
    // The same over another set and data folder. A missing or damaged data file leaves the
    // graph without response: it then shows its grid only.
    FrequencyResponseGraphComponent(const juce::String& componentName, velk::IHrir& hrirSet,
                                    const std::string& dataFolder);

    void setPosition(const velk::SphericalPosition& position) override;
    void setClarity(float fraction) override;

    void visibilityChanged() override;
    void resized() override;

    bool hasResponse() const { return responseSet != nullptr; }
    const PlotterComponent& getPlotter() const { return plotter; }

    // The set every editor's graph shares; it lives until the module unloads.
    static velk::IHrir& sharedHrirSet();

private:
    bool isComputing() const { return isEnabled() && isVisible(); }
    std::size_t ear() const;
    void updatePlainCurve();
    void updateClarityCurve();

    FrequencyAxis axis;
    float clarity = 0.0f;
    velk::SphericalPosition position;
    std::shared_ptr<const velk::IHrir> responseSet; // null when the data could not be read
    velk::MultichannelBuffer response;
    std::unique_ptr<velk::ClarityCore> clarityCore;
    SpectrumAnalyzer analyzer;
    FrequencyResponseGridComponent grid{axis};
    PlotterComponent plotter{axis};
};

} // namespace halvox
