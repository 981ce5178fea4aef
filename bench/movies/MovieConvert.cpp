// movie-convert SRC.avi OUT FORMAT: one conversion of the movie writer, for the side-by-side
// script (FORMAT: wmv, mov or rm, with the exporters' codecs).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/media/MovieWriter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: movie-convert SRC.avi OUT wmv|mov|rm\n");
        return 2;
    }
    platform::media::MovieSettings s;
    const std::string format = argv[3];
    auto pick = [&s](const char* container, const char* video, const char* audio) {
        s.container = container;
        s.videoCodec = video;
        s.audioCodec = audio;
    };
    if (format == "wmv") pick("asf", "wmv2", "wmav2");
    else if (format == "mov") pick("mov", "libx264", "aac");
    else if (format == "rm") pick("rm", "rv20", "ac3");
    else return std::fprintf(stderr, "movie-convert: unknown format '%s'\n", argv[3]), 2;
    std::string error;
    auto source = platform::media::OpenAviMovieSource(argv[1], &error);
    if (!source) return std::fprintf(stderr, "movie-convert: %s\n", error.c_str()), 1;
    platform::media::MovieWriter w;
    if (!w.Write(*source, s, argv[2], &error)) return std::fprintf(stderr, "movie-convert: %s\n", error.c_str()), 1;
    return 0;
}
