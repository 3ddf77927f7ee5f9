// Keeps the converter library non-empty while its stages are filled in.
namespace ferrule { int converter_library_anchor = 0; }
