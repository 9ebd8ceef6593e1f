// The OpenGL entry points the game's library calls through libepoxy, as pointers of the tools' own
// that load libepoxy and take its pointer of the same name on their first call. The headless tools
// (the battle tool and the world tool) draw nothing and call none of them, but linked directly,
// libepoxy would be loaded, relocated and protected at every start. With every pointer the game
// uses defined here, the tools, linked --as-needed, do not need the library; one the game starts to
// use and that is missing here brings it back (the tools' tests check that it does not).
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void* Epoxy() {
  static void* const epoxy = [] {
    void* handle = dlopen("libepoxy.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, dlerror());
      std::abort();
    }
    return handle;
  }();
  return epoxy;
}

void* Find(const char* name) {
  void* symbol = dlsym(Epoxy(), name);
  if (!symbol) {
    std::fprintf(stderr, "%s: libepoxy has no %s\n", program_invocation_short_name, name);
    std::abort();
  }
  return symbol;
}

// A call through libepoxy's own pointer of the name, read at each call: libepoxy points it at the
// driver's function on its first call.
template <typename Pointer>
struct Forward;
template <typename R, typename... A>
struct Forward<R (*)(A...)> {
  template <const char* kName>
  static R Call(A... args) {
    static R (** const real)(A...) = static_cast<R (**)(A...)>(Find(kName));
    return (*real)(args...);
  }
};

}  // namespace

#define FORWARD_GL(name)                 \
  namespace {                            \
  constexpr char kName_##name[] = #name; \
  }                                      \
  decltype(name) name = Forward<decltype(name)>::Call<kName_##name>;

FORWARD_GL(epoxy_glActiveTexture)
FORWARD_GL(epoxy_glAttachShader)
FORWARD_GL(epoxy_glBindBuffer)
FORWARD_GL(epoxy_glBindFramebuffer)
FORWARD_GL(epoxy_glBindSampler)
FORWARD_GL(epoxy_glBindTexture)
FORWARD_GL(epoxy_glBindVertexArray)
FORWARD_GL(epoxy_glBlendColor)
FORWARD_GL(epoxy_glBlendEquation)
FORWARD_GL(epoxy_glBlendFunc)
FORWARD_GL(epoxy_glBlendFuncSeparate)
FORWARD_GL(epoxy_glBlitFramebuffer)
FORWARD_GL(epoxy_glBufferData)
FORWARD_GL(epoxy_glBufferSubData)
FORWARD_GL(epoxy_glCheckFramebufferStatus)
FORWARD_GL(epoxy_glClear)
FORWARD_GL(epoxy_glClearColor)
FORWARD_GL(epoxy_glColorMask)
FORWARD_GL(epoxy_glCompileShader)
FORWARD_GL(epoxy_glCreateProgram)
FORWARD_GL(epoxy_glCreateShader)
FORWARD_GL(epoxy_glDeleteBuffers)
FORWARD_GL(epoxy_glDeleteFramebuffers)
FORWARD_GL(epoxy_glDeleteProgram)
FORWARD_GL(epoxy_glDeleteSamplers)
FORWARD_GL(epoxy_glDeleteShader)
FORWARD_GL(epoxy_glDeleteTextures)
FORWARD_GL(epoxy_glDeleteVertexArrays)
FORWARD_GL(epoxy_glDetachShader)
FORWARD_GL(epoxy_glDisable)
FORWARD_GL(epoxy_glDrawArrays)
FORWARD_GL(epoxy_glDrawElementsBaseVertex)
FORWARD_GL(epoxy_glEnable)
FORWARD_GL(epoxy_glEnableVertexAttribArray)
FORWARD_GL(epoxy_glFlush)
FORWARD_GL(epoxy_glFramebufferTexture2D)
FORWARD_GL(epoxy_glGenBuffers)
FORWARD_GL(epoxy_glGenFramebuffers)
FORWARD_GL(epoxy_glGenSamplers)
FORWARD_GL(epoxy_glGenTextures)
FORWARD_GL(epoxy_glGenVertexArrays)
FORWARD_GL(epoxy_glGenerateMipmap)
FORWARD_GL(epoxy_glGetError)
FORWARD_GL(epoxy_glGetFramebufferAttachmentParameteriv)
FORWARD_GL(epoxy_glGetIntegerv)
FORWARD_GL(epoxy_glGetProgramInfoLog)
FORWARD_GL(epoxy_glGetProgramiv)
FORWARD_GL(epoxy_glGetShaderInfoLog)
FORWARD_GL(epoxy_glGetShaderiv)
FORWARD_GL(epoxy_glGetTexImage)
FORWARD_GL(epoxy_glGetUniformLocation)
FORWARD_GL(epoxy_glLinkProgram)
FORWARD_GL(epoxy_glPixelStorei)
FORWARD_GL(epoxy_glReadPixels)
FORWARD_GL(epoxy_glSamplerParameteri)
FORWARD_GL(epoxy_glScissor)
FORWARD_GL(epoxy_glShaderSource)
FORWARD_GL(epoxy_glTexImage2D)
FORWARD_GL(epoxy_glTexParameteri)
FORWARD_GL(epoxy_glTexSubImage2D)
FORWARD_GL(epoxy_glUniform1f)
FORWARD_GL(epoxy_glUniform1fv)
FORWARD_GL(epoxy_glUniform1i)
FORWARD_GL(epoxy_glUniform1iv)
FORWARD_GL(epoxy_glUniform2f)
FORWARD_GL(epoxy_glUniform2fv)
FORWARD_GL(epoxy_glUniform3fv)
FORWARD_GL(epoxy_glUniform4f)
FORWARD_GL(epoxy_glUniform4fv)
FORWARD_GL(epoxy_glUseProgram)
FORWARD_GL(epoxy_glVertexAttribPointer)
FORWARD_GL(epoxy_glViewport)

int epoxy_gl_version(void) {
  static const auto real = reinterpret_cast<int (*)(void)>(Find("epoxy_gl_version"));
  return real();
}
