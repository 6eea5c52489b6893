/*
 * Picks the fuller of two names for a wave-in device, mends the end of a cut one, and converts the
 * result to the ANSI code page.
 */
#include "audio/internal/WaveInProductName.hpp"

#include <cwchar>

namespace audio {
namespace {

bool IsFirstHalfOfPair(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::string AnsiText(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // The first call only measures. Given an explicit length, it counts no terminator, so the
    // string holds just the text.
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, converted.data(), bytes, nullptr,
                            nullptr);
    return converted;
}

}  // namespace

std::string WaveInProductName(const wchar_t (&capsName)[MAXPNAMELEN],
                              const std::wstring& endpointName)
{
    // The bound keeps the read inside the array even without a terminator.
    std::wstring name(capsName, wcsnlen(capsName, MAXPNAMELEN));
    if (endpointName.size() > name.size() && endpointName.compare(0, name.size(), name) == 0)
        return AnsiText(endpointName);
    if (!name.empty() && IsFirstHalfOfPair(name.back()))
        name.pop_back();
    return AnsiText(name);
}

}  // namespace audio
