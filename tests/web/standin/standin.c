// A stand-in for the game, built with the same toolchain and module shape, so the page, the site and
// the service worker are tested without the game's long build: it draws a sky with WebGL, answers
// the testing hook's flags with a report of the arguments it was given, sends one run record, and
// sends a fatal error when the canvas gives it no WebGL, and throws from a frame when asked to.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES2/gl2.h>
#include <stdio.h>
#include <string.h>

static int frames = 0;
static int failing = 0;

static void Frame(void) {
    ++frames;
    if (failing) EM_ASM({ throw new Error("a frame failed"); });
    glClearColor(0.16f, 0.44f, 0.81f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

EMSCRIPTEN_KEEPALIVE int StandinFrames(void) {
    return frames;
}

// The next frame throws, as a game's frame that meets a fault nothing catches.
EMSCRIPTEN_KEEPALIVE void StandinFailNextFrame(void) {
    failing = 1;
}

int main(int argc, char** argv) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        EM_ASM({ Module.onTumbraError("no renderer: the canvas gives no WebGL context"); });
        return 1;
    }
    emscripten_webgl_make_context_current(context);
    // The game's data arrives through the file packager as the game's does.
    FILE* data = fopen("/standin.txt", "r");
    char line[64] = "";
    if (data) {
        if (!fgets(line, sizeof line, data)) line[0] = 0;
        fclose(data);
    }
    line[strcspn(line, "\n")] = 0;
    char text[2048];
    int at = snprintf(text, sizeof text, "{\"data\": \"%s\", \"arguments\": [", line);
    int timed = 0;
    for (int i = 1; i < argc && at < (int)sizeof text - 64; ++i) {
        at += snprintf(text + at, sizeof text - at, "%s\"%s\"", i > 1 ? ", " : "", argv[i]);
        if (strcmp(argv[i], "--seconds") == 0) timed = 1;
    }
    snprintf(text + at, sizeof text - at, "]}");
    if (timed) {
        EM_ASM({ Module.onTumbraRecord("tumbra-run standin"); }, 0);
        EM_ASM({ Module.onTumbraReport(UTF8ToString($0)); }, text);
    }
    EM_ASM({ Module.tumbraLoopStarted(); });
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
