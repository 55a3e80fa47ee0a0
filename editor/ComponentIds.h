#pragma once

// Component ids that select the look-and-feel's special drawing. Compared case-sensitively.
namespace veltrane::componentIds
{
inline constexpr const char* timeModeSwitch = "TimeModeSwitch";
inline constexpr const char* feedbackEngineSwitch = "FeedbackEngineSwitch";
inline constexpr const char* syncNoteSelector = "SyncNoteSelector";
inline constexpr const char* noteModifierPrefix = "NoteModifier";
inline constexpr const char* noteModifierDot = "NoteModifierDot";
inline constexpr const char* noteModifierTriplet = "NoteModifierTriplet";
} // namespace veltrane::componentIds
