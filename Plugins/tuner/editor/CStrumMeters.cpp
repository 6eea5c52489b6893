/*
 * Shows a strummed chord as columns, each with a name box, a small vertical meter and a deviation
 * box. showStrings boils a reading down to what will be painted for each string (needle row,
 * colour and text) and marks the view dirty if any of that differs from the last reading. draw
 * works from those stored results and the names, so the two can be set in either order. Sharp
 * deviations lie above the centre line, flat ones below.
 */
#include "tuner/editor/CStrumMeters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "gui/CDrawContext.hpp"
#include "tuner/editor/BoxRow.hpp"
#include "tuner/editor/Frame3D.hpp"
#include "tuner/editor/ShownDeviation.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {
namespace {

// Pixels between two columns.
constexpr int32_t kColumnGap = 3;
// Rows of a column below the view's top: the name's box, the meter, and
// the deviation's box down to the view's bottom.
constexpr int32_t kNameBottom = 18;
constexpr int32_t kMeterTop = 22;
constexpr int32_t kMeterBottom = 90;
constexpr int32_t kDeviationTop = 96;

constexpr float kFineBandCents = 5.0f;
constexpr double kFinePixelsPerCent = 4.0;
// The meter is 68 rows high, 34 from its top to the centre line. The scale's end needs 5 * 4 + 45
// * 0.25 = 31.25 rows, rounded to 31, which leaves room for the needle's thickness inside the
// frame.
constexpr double kCoarsePixelsPerCent = 0.25;
constexpr int32_t kNeedleHeightPixels = 3;
// The needle's ends and the ticks' lengths, from the meter's sides.
constexpr int32_t kNeedleInsetPixels = 8;
constexpr int32_t kMajorTickPixels = 6;
constexpr int32_t kMinorTickPixels = 3;

constexpr float kMinorTicksCents[] = {1, 2, 3, 4, 20};
constexpr float kMajorTicksCents[] = {5, 50};

constexpr char kNotSoundingText[] = "--";

// Rows above the centre line for a deviation, pinned to the scale and
// rounded to a tenth first.
int32_t offsetRows(float deviationCents)
{
    const double pinned =
        std::clamp(double(roundedToTenth(deviationCents)), -double(CStrumMeters::kScaleEndCents),
                   double(CStrumMeters::kScaleEndCents));
    const double magnitude = std::fabs(pinned);
    // Both slopes meet at 5 cents and 20 rows. 20 cents give 20 + 15 * 0.25 = 23.75, rounded to
    // row 24.
    const double rows = magnitude <= kFineBandCents
                            ? magnitude * kFinePixelsPerCent
                            : kFineBandCents * kFinePixelsPerCent +
                                  (magnitude - kFineBandCents) * kCoarsePixelsPerCent;
    const int32_t rounded = int32_t(std::lround(rows));
    return pinned < 0.0 ? -rounded : rounded;
}

int32_t centreRowOf(const gui::CRect& meter)
{
    return meter.top + meter.height() / 2;
}

}  // namespace

bool CStrumMeters::Shown::operator==(const Shown& other) const
{
    // The text has to be compared along with the needle: on the coarse part 20.0 and 20.1 cents
    // share row 24, yet their texts can differ.
    return sounding == other.sounding && inTune == other.inTune &&
           needleOffset == other.needleOffset && std::strcmp(text, other.text) == 0;
}

CStrumMeters::CStrumMeters(const gui::CRect& size) : gui::CView(size) {}

void CStrumMeters::setShown(bool isShown)
{
    if (shown == isShown)
        return;
    shown = isShown;
    setDirty(true);
}

void CStrumMeters::setStringNames(const std::vector<std::string>& newNames)
{
    // Names past kMostStrumStrings are dropped, as showStrings fills no more entries than that.
    // The comparison below uses the shortened list, so a change among the dropped names causes no
    // repaint.
    std::vector<std::string> kept(newNames.begin(),
                                  newNames.begin() +
                                      std::min(newNames.size(), std::size_t(kMostStrumStrings)));
    if (kept == names)
        return;
    names = std::move(kept);
    setDirty(true);
}

void CStrumMeters::showStrings(const StrumReading& reading)
{
    for (int32_t i = 0; i < kMostStrumStrings; ++i) {
        const StringReading& string = reading.strings[std::size_t(i)];
        // A string that is silent or past stringCount keeps the defaults of Shown, which replaces
        // whatever its column showed before.
        Shown now;
        if (i < reading.stringCount && string.sounding) {
            now.sounding = true;
            now.inTune = isShownInTune(string.deviationCents);
            now.needleOffset = offsetRows(string.deviationCents);
            formatTenths(string.deviationCents, now.text, sizeof now.text);
        }
        // The comparison is made on the painted form, so a deviation that moves too little to
        // alter text, row or colour costs no repaint.
        if (!(now == strings[std::size_t(i)])) {
            strings[std::size_t(i)] = now;
            setDirty(true);
        }
    }
}

const char* CStrumMeters::getDeviationText(int32_t index) const
{
    if (index < 0 || index >= getColumnCount())
        return "";
    return strings[std::size_t(index)].text;
}

bool CStrumMeters::isSounding(int32_t index) const
{
    return index >= 0 && index < getColumnCount() && strings[std::size_t(index)].sounding;
}

bool CStrumMeters::isInTune(int32_t index) const
{
    return isSounding(index) && strings[std::size_t(index)].inTune;
}

gui::CRect CStrumMeters::columnRect(int32_t index) const
{
    return boxInRow(size, getColumnCount(), index, kColumnGap);
}

gui::CRect CStrumMeters::getNameRect(int32_t index) const
{
    const gui::CRect column = columnRect(index);
    // An index out of range gives back the empty column as it is; adding the row offsets would
    // give it a height. The two methods below do the same.
    if (column.isEmpty())
        return column;
    return gui::CRect(column.left, column.top, column.right, column.top + kNameBottom);
}

gui::CRect CStrumMeters::getMeterRect(int32_t index) const
{
    const gui::CRect column = columnRect(index);
    if (column.isEmpty())
        return column;
    return gui::CRect(column.left, column.top + kMeterTop, column.right, column.top + kMeterBottom);
}

gui::CRect CStrumMeters::getDeviationRect(int32_t index) const
{
    const gui::CRect column = columnRect(index);
    if (column.isEmpty())
        return column;
    return gui::CRect(column.left, column.top + kDeviationTop, column.right, column.bottom);
}

int32_t CStrumMeters::rowOf(int32_t index, float deviationCents) const
{
    // Rows count downwards on the screen, so the offset is subtracted: +5 cents lies 20 rows above
    // the centre line.
    return centreRowOf(getMeterRect(index)) - offsetRows(deviationCents);
}

void CStrumMeters::draw(gui::CDrawContext* context)
{
    setDirty(false);
    // Unlike a hidden CHideableView, which paints grey, this view leaves its area untouched when
    // hidden, though its dirty mark is already cleared.
    if (context == nullptr || !shown)
        return;
    context->setFillColor(palette::kEditorGrey);
    context->fillRect(size);
    for (int32_t i = 0; i < getColumnCount(); ++i)
        drawColumn(*context, i);
}

void CStrumMeters::drawColumn(gui::CDrawContext& context, int32_t index)
{
    const Shown& string = strings[std::size_t(index)];
    // drawNameBox uses the context's current font, so it is set before both boxes; the big one
    // chosen below would otherwise carry over into the next column's name.
    context.setFont(gui::kNormalFont, 0, gui::kBoldFace);
    drawNameBox(context, getNameRect(index), names[std::size_t(index)].c_str(), string.inTune);
    drawMeter(context, getMeterRect(index), string);
    context.setFont(gui::kNormalFontVeryBig);
    // The deviation box stays unlit even in tune; the name box and the needle show that by colour.
    drawNameBox(context, getDeviationRect(index), string.text, false);
}

void CStrumMeters::drawMeter(gui::CDrawContext& context, const gui::CRect& meter,
                             const Shown& string)
{
    context.setFillColor(palette::kScaleYellow);
    context.fillRect(meter);
    const int32_t centre = centreRowOf(meter);
    context.setFillColor(palette::kEditorGrey);
    context.fillRect(gui::CRect(meter.left, centre, meter.right, centre + 1));

    // The ticks at +cents and -cents, in from both sides.
    context.setFillColor(palette::kScaleInk);
    // Using offsetRows for ticks as well as needle keeps them on one scale. The ticks start one
    // pixel in from the meter's sides.
    const auto drawTicks = [&](float cents, int32_t length) {
        for (float signedCents : {cents, -cents}) {
            const int32_t row = centre - offsetRows(signedCents);
            context.fillRect(gui::CRect(meter.left + 1, row, meter.left + 1 + length, row + 1));
            context.fillRect(gui::CRect(meter.right - 1 - length, row, meter.right - 1, row + 1));
        }
    };
    for (float cents : kMinorTicksCents)
        drawTicks(cents, kMinorTickPixels);
    for (float cents : kMajorTicksCents)
        drawTicks(cents, kMajorTickPixels);

    if (string.sounding) {
        // Half of 3 rows is 1 in whole numbers, so the needle covers its own row and one on either
        // side.
        const int32_t top = centre - string.needleOffset - kNeedleHeightPixels / 2;
        context.setFillColor(string.inTune ? palette::kNeedleInTune : palette::kNeedleOutOfTune);
        context.fillRect(gui::CRect(meter.left + kNeedleInsetPixels, top,
                                    meter.right - kNeedleInsetPixels, top + kNeedleHeightPixels));
    }
    // Painted last, so that the yellow field doesn't cover the frame.
    drawFrame3D(context, gui::CRect(meter.left, meter.top, meter.right - 1, meter.bottom - 1),
                palette::kNeedleMeterFrame, palette::kNeedleMeterBack);
}

}  // namespace tuner
