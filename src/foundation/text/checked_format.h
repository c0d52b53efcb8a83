#pragma once
// printf-style formatting for format texts that may come from data, localisation or scripts. The
// conversions of the text are checked against the arguments actually passed (their kinds are taken
// from the C++ argument types); a text whose conversions do not fit them, or that uses a conversion
// that writes memory or reads an argument count from the list (%n, *, positional arguments), is
// taken literally instead. "%%" is a percent sign only when the text formats.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

enum class FormatArgKind : uint8_t { Int, Long, LongLong, Double, String, Pointer };

// True when every conversion of format fits the argument kinds in order (fewer conversions than
// arguments is fine: the extra arguments are not read).
bool FormatFitsArguments(const char* format, const FormatArgKind* kinds, size_t count);

// True when format has exactly one %d or %i (flags and a width allowed) besides "%%": the only form
// data may give a numbered name pattern, so that nothing else decides what the formatter reads.
bool FormatHasOneWholeNumber(const char* format);

// The formatted text cut to at most limit bytes, or format itself (cut likewise) when it does not
// fit the kinds. The variadic arguments must be the promoted values of the kinds.
std::string CheckedFormatList(size_t limit, const char* format, const FormatArgKind* kinds, size_t count, ...);

namespace checked_format_detail {

template <typename T>
constexpr FormatArgKind KindOf() {
    using U = std::remove_cv_t<std::decay_t<T>>;
    if constexpr (std::is_same_v<U, char*> || std::is_same_v<U, const char*>) {
        return FormatArgKind::String;
    } else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>) {
        return FormatArgKind::Pointer;
    } else if constexpr (std::is_floating_point_v<U>) {
        static_assert(!std::is_same_v<U, long double>, "long double is not formatted");
        return FormatArgKind::Double;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        if constexpr (sizeof(U) <= sizeof(int)) return FormatArgKind::Int;
        else if constexpr (sizeof(U) == sizeof(long) && !std::is_same_v<U, long long> &&
                           !std::is_same_v<U, unsigned long long>) return FormatArgKind::Long;
        else return FormatArgKind::LongLong;
    } else {
        static_assert(sizeof(U) == 0, "only numbers, C strings and pointers are formatted");
        return FormatArgKind::Int;
    }
}

// The value as the variadic call passes it.
template <typename T>
auto Promote(T value) {
    using U = std::remove_cv_t<std::decay_t<T>>;
    if constexpr (std::is_floating_point_v<U>) return static_cast<double>(value);
    else if constexpr (std::is_enum_v<U>) return static_cast<int>(value);
    else if constexpr (std::is_integral_v<U> && sizeof(U) < sizeof(int)) return static_cast<int>(value);
    else if constexpr (std::is_null_pointer_v<U>) return static_cast<const void*>(nullptr);
    else return value;
}

}  // namespace checked_format_detail

// The checked form for a text of any origin; at most limit bytes.
template <typename... Args>
std::string CheckedFormat(size_t limit, const char* format, Args... args) {
    static constexpr FormatArgKind kinds[sizeof...(Args) + 1] = {checked_format_detail::KindOf<Args>()...,
                                                                 FormatArgKind::Int};
    return CheckedFormatList(limit, format, kinds, sizeof...(Args), checked_format_detail::Promote(args)...);
}
