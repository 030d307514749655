// I/O port numbers of the emulated PC.
#pragma once
#include <cstdint>

namespace pc::port {

inline constexpr std::uint16_t kPitChannel2 = 0x42;
inline constexpr std::uint16_t kPitControl = 0x43;
inline constexpr std::uint16_t kSystemControlB = 0x61;  // bit 0 timer 2 gate, bit 1 speaker data
inline constexpr std::uint16_t kOplIndex = 0x388;
inline constexpr std::uint16_t kOplData = 0x389;
inline constexpr std::uint16_t kMdaCrtcIndex = 0x3B4;
inline constexpr std::uint16_t kMdaCrtcData = 0x3B5;
inline constexpr std::uint16_t kMdaModeControl = 0x3B8;
inline constexpr std::uint16_t kAttributeController = 0x3C0;  // index/data flip-flop
inline constexpr std::uint16_t kAttributeRead = 0x3C1;
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kCgaModeControl = 0x3D8;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;
inline constexpr std::uint16_t kMdaInputStatus1 = 0x3BA;
inline constexpr std::uint8_t kVerticalRetraceBit = 0x08;  // of input status 1

}  // namespace pc::port
