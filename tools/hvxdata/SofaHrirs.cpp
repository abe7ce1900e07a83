/*
 * Loads a set of measured ear responses through libmysofa and turns it into plain vectors, one
 * entry per source direction. The file is checked first, so the copying loop can rely on two
 * receivers, at least one direction and at least one sample. Which receiver is the left ear is
 * settled once, before the loop, and every direction then uses that order.
 */
#include "SofaHrirs.h"

#include <mysofa.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace hvxdata {

MeasuredSet loadSofa(const std::string& path)
{
    if (!std::filesystem::exists(path))
        throw SofaError("SOFA file not found: " + path
                        + "\nIt comes with Debian's libmysofa1 package (apt-get install libmysofa1),"
                          " or name another one with --sofa FILE.");

    int err = 0;
    std::unique_ptr<MYSOFA_HRTF, void (*)(MYSOFA_HRTF*)> hrtf(mysofa_load(path.c_str(), &err), mysofa_free);
    if (!hrtf || err != MYSOFA_OK)
        throw SofaError("cannot read the SOFA file " + path + " (libmysofa error " + std::to_string(err) + ")");
    if (mysofa_check(hrtf.get()) != MYSOFA_OK)
        throw SofaError("the SOFA file " + path + " is not a SimpleFreeFieldHRIR set");
    if (hrtf->R != 2 || hrtf->N == 0 || hrtf->M == 0 || hrtf->DataSamplingRate.elements < 1
        || hrtf->ReceiverPosition.elements < 6)
        throw SofaError("the SOFA file " + path + " does not hold two-ear responses");

    // Receivers are cartesian: the left ear lies on the positive y axis.
    const float* receivers = hrtf->ReceiverPosition.values;
    // Each receiver takes three values (x, y, z), so indices 1 and 4 are the two y coordinates and
    // the larger one marks the left ear.
    const std::size_t left = receivers[1] >= receivers[4] ? 0 : 1;
    const std::size_t right = 1 - left;

    mysofa_tospherical(hrtf.get());

    MeasuredSet set;
    set.sampleRate = hrtf->DataSamplingRate.values[0];
    set.length = hrtf->N;
    const unsigned delays = hrtf->DataDelay.elements;
    for (unsigned m = 0; m < hrtf->M; ++m) {
        MeasuredDirection d;
        // The inner fmod leaves a value between -360 and 360, and adding 360 before the outer one
        // removes the sign: -30 becomes 330, and 390 becomes 30.
        d.azimuth = std::fmod(std::fmod(hrtf->SourcePosition.values[3 * m], 360.0f) + 360.0, 360.0);
        d.elevation = hrtf->SourcePosition.values[3 * m + 1];
        for (std::size_t receiver : {left, right}) {
            // Responses lie direction by direction with two receivers each, so direction 1,
            // receiver 1 starts at sample 3 * N.
            const float* ir = hrtf->DataIR.values + (static_cast<std::size_t>(m) * 2 + receiver) * hrtf->N;
            // A broadband delay stored beside the responses is put back in front of them.
            double delay = 0;
            // Two values mean one delay per ear shared by all directions; 2 * M values mean one
            // per direction and ear. With any other count the delay stays 0.
            if (delays == 2)
                delay = hrtf->DataDelay.values[receiver];
            else if (delays == 2 * hrtf->M)
                delay = hrtf->DataDelay.values[2 * m + receiver];
            const auto shift = static_cast<std::size_t>(std::max(0.0, std::round(delay)));
            std::vector<double> samples(hrtf->N, 0.0);
            // The length stays N, so a shift of 3 drops the last three samples of the response.
            for (std::size_t n = 0; n + shift < hrtf->N; ++n)
                samples[n + shift] = ir[n];
            d.ears[receiver == left ? 0 : 1] = std::move(samples);
        }
        set.directions.push_back(std::move(d));
    }
    return set;
}

} // namespace hvxdata
