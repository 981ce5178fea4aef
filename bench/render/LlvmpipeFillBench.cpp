// The peer of BM_BilinearSpans: Mesa's llvmpipe filling the same screen-filling quad with the
// same 256 x 256 texture, bilinear, replace, no depth test, into an off-screen RGBA buffer of
// size x size, through EGL without a display. bilinear_vs_llvmpipe.sh runs it single-threaded
// (LP_NUM_THREADS=0, all of it in the calling thread, so CPU time as for ours) beside ours.
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Positions are passed through as clip coordinates at depth 0.5 and w 1, so corners at plus and
// minus 1 cover the whole viewport, and t reaches the fragment shader unchanged as uv.
const char* kVertexShader =
    "attribute vec2 p; attribute vec2 t; varying vec2 uv;\n"
    "void main() { uv = t; gl_Position = vec4(p, 0.5, 1.0); }\n";
// Each fragment takes the filtered texel as is (replace). GLES2 fragment shaders have no default
// float precision, so the mediump declaration is required.
const char* kFragmentShader =
    "precision mediump float; varying vec2 uv; uniform sampler2D s;\n"
    "void main() { gl_FragColor = texture2D(s, uv); }\n";

// Sets up an EGL display and GLES2 context, current on the calling thread, plus every piece of GL
// state the draw loop relies on. Any failed step stops the constructor with error set. The
// destructor copes with a setup that stopped part way.
struct Peer {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Stays null only after the whole setup succeeds; otherwise it names the first step that
    // failed, and nothing after that step was done.
    const char* error = nullptr;

    explicit Peer(int size) {
        // eglGetPlatformDisplayEXT is an extension entry point, so it is looked up at run time,
        // and a null result means the driver lacks it.
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) {
            error = "no eglGetPlatformDisplayEXT";
            return;
        }
        // The surfaceless platform has no window system, so nothing is shown and drawing goes only
        // to the framebuffer object made below.
        display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0, count = 0;
        EGLConfig config;
        // Asks for pbuffer support and ES2 rendering. Only the first matching config is taken (at
        // most 1).
        const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        // The || chain runs each step only if the one before succeeded. count < 1 catches a choose
        // call that succeeds but matches no config.
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) ||
            !eglChooseConfig(display, want, &config, 1, &count) || count < 1 || !eglBindAPI(EGL_OPENGL_ES_API)) {
            error = "no surfaceless EGL display";
            return;
        }
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        // No draw or read surface is bound, so the context has no default framebuffer and every
        // draw must go through fb.
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            error = "no GLES2 context";
            return;
        }
        // the colour buffer: an RGBA texture of 32-bit pixels, as ours
        GLuint fb, target, tex;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // Null data allocates size x size RGBA storage without uploading anything. Each timed draw
        // covers every pixel.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        // The same 256 x 256 three-byte-per-texel pattern as QuadBench builds, so both renderers
        // sample identical data.
        std::vector<uint8_t> texels(256 * 256 * 3);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7 + i / 768);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // With 1-byte unpack alignment, GL reads the RGB rows as tightly packed. For a 256-texel
        // width (768-byte rows) the default 4 would give the same layout.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        // GL_LINEAR for both filters is bilinear sampling. A non-mipmap min filter makes level 0
        // alone a complete texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps samples along the border from blending in texels from the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLuint program = glCreateProgram();
        // Each shader's compile status is not read here; a compile failure shows up as a failed
        // link below.
        for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
        }
        // Bindings must come before glLinkProgram to take effect. They fix p at index 0 and t at
        // 1, the indices the vertex pointers use.
        glBindAttribLocation(program, 0, "p");
        glBindAttribLocation(program, 1, "t");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "cannot set up the drawing";
            return;
        }
        glUseProgram(program);
        // Six vertices of four floats (x, y, u, v) form two triangles over clip space -1..1 with
        // uv 0..1. Stride 16 is those four floats, and t starts two floats in. These are
        // client-side arrays, so no buffer object is involved.
        static const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // Maps clip -1..1 onto size x size pixels, so each draw fills size*size pixels (512:
        // 262,144).
        glViewport(0, 0, size, size);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    // The context is released from the thread before it is destroyed. Sentinel field values let
    // teardown skip whatever setup never made.
    ~Peer() {
        if (display != EGL_NO_DISPLAY) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            eglTerminate(display);
        }
    }
};

void BM_LlvmpipeBilinearFill(benchmark::State& state) {
    const int size = int(state.range(0));
    Peer peer(size);
    // Returning before the loop is how a skipped benchmark must exit; the error string becomes its
    // report.
    if (peer.error) {
        state.SkipWithError(peer.error);
        return;
    }
    // The renderer string labels the result, showing which driver actually served the context.
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (auto _ : state) {
        // glFinish waits until the pixels are written; without it the loop would time only the
        // queuing of the draw.
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
    }
    // kIsRate divides by elapsed time: iterations * size^2 / 1e6 per second, for example 0.262144
    // Mpixel per draw at 512.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * size * size / 1e6, benchmark::Counter::kIsRate);
}
// The same sizes as BM_BilinearSpans, for a side-by-side comparison.
BENCHMARK(BM_LlvmpipeBilinearFill)->Arg(256)->Arg(512);

}  // namespace
