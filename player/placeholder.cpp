// Keeps the player library non-empty while its subsystems are filled in.
namespace velvin { int player_library_anchor = 0; }
