#pragma once
// Point addresses on an APM as the configuration programs use them: 9 the tamper input, 20
// and 21 the first and second door, 301 onwards the outputs (302 also carries the keypad's
// time schedule on the models that have one).
inline constexpr int kTamperAddress = 9;
inline constexpr int kFirstDoorAddress = 20, kSecondDoorAddress = 21;
inline constexpr int kFirstOutputAddress = 301;
inline constexpr int kKeypadScheduleAddress = 302;
