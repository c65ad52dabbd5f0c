// QZ::UniString, the host's Unicode text (UTF-16 inside), and QZ::Array, the
// host's growable list. Both keep their storage in host memory.
// Part of the base library (QZRoot).
#pragma once

#include "host/memory.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Character codes of 8-bit texts: 0 is the host's default code, 99 is UTF-8.
enum QZCharCode : std::int32_t { CC_Default = 0, CC_UTF8 = 99 };

namespace QZ {

class UniString {
public:
    UniString() = default;
    // 8-bit text in the given character code; nullptr gives an empty text.
    UniString(const char* text, QZCharCode code);
    UniString(std::string_view text, QZCharCode code);
    explicit UniString(const char16_t* text);
    explicit UniString(std::u16string_view text);

    bool IsEmpty() const noexcept { return units_.empty(); }
    std::size_t GetLength() const noexcept { return units_.size(); }
    // NUL-terminated UTF-16 text, valid until the string changes.
    const char16_t* ToUStr() const noexcept;
    std::u16string_view View() const noexcept { return {units_.data(), units_.size()}; }
    // The text as 8-bit text in the given character code.
    HostString ToCStr(QZCharCode code = CC_UTF8) const;

    UniString& operator+=(const UniString& other);
    friend UniString operator+(UniString left, const UniString& right) { return left += right; }
    friend bool operator==(const UniString& a, const UniString& b) noexcept { return a.View() == b.View(); }
    friend bool operator<(const UniString& a, const UniString& b) noexcept { return a.View() < b.View(); }
    // 0 when equal, <0 or >0 otherwise; case mode 1 ignores letter case.
    int Compare(const UniString& other, int case_mode = 0) const;
    // Position of the first occurrence, or npos.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t FindFirst(const UniString& what, std::size_t from = 0) const noexcept;
    std::size_t FindLast(char16_t unit) const noexcept;
    UniString GetSubstring(std::size_t from, std::size_t count) const;
    void ToUpperCase();
    // Removes blanks (and tabs, line breaks) at both ends.
    void Trim();
    void Clear() noexcept { units_.clear(); }

private:
    HostVector<char16_t> units_;
    mutable HostVector<char16_t> terminated_;
};

template <class T>
class Array {
public:
    void Push(const T& item) { items_.push_back(item); }
    void Push(T&& item) { items_.push_back(std::move(item)); }
    std::size_t GetSize() const noexcept { return items_.size(); }
    bool IsEmpty() const noexcept { return items_.empty(); }
    void Clear() noexcept { items_.clear(); }
    T& operator[](std::size_t index) { return items_.at(index); }
    const T& operator[](std::size_t index) const { return items_.at(index); }
    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    HostVector<T> items_;
};

// Formats like snprintf into UTF-16: at most bound - 1 units and a closing zero.
// The format and %s arguments are UTF-8. Answers the units written.
int snuprintf(char16_t* dest, std::size_t bound, const char* format, ...);

// The host's line end.
extern const char* const EOL;

} // namespace QZ
