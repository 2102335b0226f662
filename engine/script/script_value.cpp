/*
 * Holds the out-of-line parts of ScriptValue. It spells a remembered number into text the first
 * time the text is read, and it stores, appends to and trims that text. It derives the other views
 * from the field the type names. The typed constructors each set one field and call Normalise.
 * Float text comes from a quick formatter, with a rounding pass over a _gcvt print as the
 * fallback.
 */
#include "engine/script/script_value.h"

#include "engine/script/script_format.h"
#include "platform/crt/gcvt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Whether the decimal exponent of a nonzero finite value lies in -1..5, the
// range that is written in fixed notation.
bool FixedNotation(double value)
{
    // For example, 0.1 and 999999.0 give true, while 0.09 and 1e6 give false.
    const double magnitude = std::fabs(value);
    return magnitude >= 0.1 && magnitude < 1e6;
}

} // namespace

void FormatScriptFloat(float value, char* out, std::size_t outSize)
{
    // Whatever the quick path declines, near-ties and non-finite values, goes to the slower path,
    // which writes the text in every case.
    if (!FormatScriptFloatQuickly(value, out, outSize))
        FormatScriptFloatFromDecimalText(value, out, outSize);
}

void FormatScriptFloatFromDecimalText(float value, char* out, std::size_t outSize)
{
    char buffer[kScriptFloatTextSize];
    const char* text = _gcvt(value, 6, buffer);
    // The notation goes by the exponent of the value rounded to 6 digits:
    // 999999.5 becomes 1.e+006 and 0.099999994 becomes 0.1. Formatting the
    // rounded value again settles the notation without rounding twice.
    if (std::isfinite(value) && value != 0.0f) {
        // strtod reads back the 6-digit value just printed, so formatting it again gives the same
        // digits and changes only the notation.
        const double rounded = std::strtod(text, nullptr);
        const bool fixed = std::strchr(text, 'e') == nullptr;
        if (rounded != 0.0 && fixed != FixedNotation(rounded))
            text = _gcvt(rounded, 6, buffer);
    }
    std::snprintf(out, outSize, "%s", text);
}

void ScriptValue::SpellText() const
{
    char buffer[kScriptFloatTextSize];
    // The method is const but fills the mutable cache; setting textSource_ to kTextStored at the
    // end makes Text() spell a number only once.
    switch (textSource_) {
    case kTextInteger:
        std::snprintf(buffer, sizeof buffer, "%d", textNumber_.i);
        break;
    case kTextFloat:
        FormatScriptFloat(textNumber_.f, buffer, sizeof buffer);
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "%s", textNumber_.i ? "true" : "false");
        break;
    }
    text_ = buffer;
    textLength_ = static_cast<std::uint32_t>(std::strlen(buffer));
    textSource_ = kTextStored;
}

void ScriptValue::StoreText(const char* text)
{
    text_ = text;
    textLength_ = static_cast<std::uint32_t>(text_.GetLength());
    textSource_ = kTextStored;
}

void ScriptValue::AppendText(const char* text)
{
    // A remembered number is spelt first, so appending "a" to the integer 12 gives "12a".
    Text();
    text_.Append(text);
    textLength_ = static_cast<std::uint32_t>(text_.GetLength());
}

void ScriptValue::DropLastCharacter()
{
    // current is text_ itself, so the shortened copy is built in a temporary before it is assigned
    // back; a length of 0 leaves everything as it is.
    const cString& current = Text();
    const std::int32_t length = current.GetLength();
    if (length > 0) {
        text_ = std::string(current.GetText(), static_cast<std::size_t>(length - 1)).c_str();
        textLength_ = static_cast<std::uint32_t>(length - 1);
    }
}

void ScriptValue::Normalise()
{
    switch (type) {
    case kScriptInteger:
    case kScriptFloat:
    case kScriptBoolean:
        // Only number and boolean types reach this call, and TakeNormalisedViewsOfNumber does the
        // work for them, so TakeOtherNormalisedViews, which calls Normalise, is never entered from
        // here.
        TakeNormalisedViews(*this);
        break;
    case kScriptString:
        // A string's boolean view is true only for exactly "true"; its numeric views are zero and
        // it names no object.
        boolValue = std::strcmp(GetText(), "true") == 0;
        intValue = 0;
        floatValue = 0.0f;
        object = kNoObject;
        break;
    default:
        break;
    }
}

void ScriptValue::TakeOtherNormalisedViews(const ScriptValue& other)
{
    type = other.type;
    SetText(other.Text());
    intValue = other.intValue;
    floatValue = other.floatValue;
    boolValue = other.boolValue;
    object = other.object;
    Normalise();
}

void ScriptValue::Reset(std::uint32_t typeTag, const char* text)
{
    ResetViews(typeTag);
    SetText(text);
}

ScriptValue ScriptValue::Integer(std::int32_t value)
{
    // Example: Integer(5) has float view 5.0, boolean 1 and the text "5" once it is read.
    ScriptValue v(kScriptInteger);
    v.intValue = value;
    v.Normalise();
    return v;
}

ScriptValue ScriptValue::Float(float value)
{
    // The integer view truncates: Float(2.9f) gives 2, and NaN gives INT32_MIN.
    ScriptValue v(kScriptFloat);
    v.floatValue = value;
    v.Normalise();
    return v;
}

ScriptValue ScriptValue::String(const char* text)
{
    ScriptValue v(kScriptString);
    v.SetText(text);
    v.Normalise();
    return v;
}

ScriptValue ScriptValue::Boolean(bool value)
{
    ScriptValue v(kScriptBoolean);
    v.boolValue = value;
    v.Normalise();
    return v;
}
