/*
 * Wraps a GL texture, a framebuffer and, when depth is asked for, a renderbuffer as one object
 * that can be drawn into and then sampled. The constructor only checks and stores its arguments;
 * the GL objects come from Create, which Bind and framebuffer() call on demand, so an instance may
 * be built before a context exists. A non-zero _framebuffer is the mark of being created, and
 * Release resets it so that the same object can be made again. Temporary textures pass through a
 * shared pool that holds them only between uses.
 */
#include "engine/render/RenderTexture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/render/Gpu.h"

namespace Tessel {

namespace {
// Holds textures that have been handed back and wait for reuse; GetTemporary takes out the one it
// returns. An entry turns null when its texture is destroyed while waiting.
std::vector<Ref<RenderTexture>> pool;

// The three values go to glTexImage2D together and must be a combination that GL ES 3 accepts,
// even when no pixels are uploaded.
struct Storage {
    GLint internal;
    GLenum format, type;
};

Storage StorageOf(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::RGB565:
            return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case RenderTextureFormat::ARGB4444:
            return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        case RenderTextureFormat::DefaultHDR:
        case RenderTextureFormat::ARGBHalf:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case RenderTextureFormat::Depth:
            return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
        case RenderTextureFormat::ARGB32:
        // Both leave the switch for the 8-bit return below, so they share one storage although
        // they stay different formats to the pool.
        case RenderTextureFormat::Default:
            break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// An enum with a fixed underlying type can carry any integer, so a cast from 7 or -1 arrives here
// and is refused. Depth has to stay the last enumerator: this test and the table in SupportsFormat
// both take their size from it.
bool Known(RenderTextureFormat format) {
    const auto v = static_cast<std::int32_t>(format);
    return v >= 0 && v <= static_cast<std::int32_t>(RenderTextureFormat::Depth);
}
}  // namespace

RenderTexture::RenderTexture(std::int32_t width, std::int32_t height, std::int32_t depthBits,
                             RenderTextureFormat format)
    : _depthBits(depthBits), _format(format) {
    // A side of 8192 is accepted and 8193 throws. Both checks come before any GL object exists, so
    // a throw leaves nothing to free.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw ArgumentError("a render texture of " + std::to_string(width) + " x " + std::to_string(height));
    if (!Known(format))
        throw ArgumentError("no render texture format " + std::to_string(static_cast<std::int32_t>(format)));
    if (format == RenderTextureFormat::Depth) set_filterMode(FilterMode::Point);  // depth does not blend
    _width = width;
    _height = height;
}

bool RenderTexture::Create() {
    if (_framebuffer) return true;
    // Without a context nothing has been changed yet, so a later call can try again.
    if (!Gpu::Instance().Ready()) return false;
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    const Storage storage = StorageOf(_format);
    glTexImage2D(GL_TEXTURE_2D, 0, storage.internal, _width, _height, 0, storage.format, storage.type, nullptr);
    // A new GL texture starts with GL's default sampling, whose minifying filter expects mipmaps
    // that this one lacks. The flag may still be clear from a texture freed by Release, so it is
    // raised again here.
    _samplingDirty = true;
    ApplySampling(_texture);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // The texture itself is the depth and stencil attachment and there is no colour, so drawing
    // and reading of colour are turned off. _depthBuffer stays 0 here, whatever _depthBits says.
    if (_format == RenderTextureFormat::Depth) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        return true;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    // Any positive number gets the same 24-bit depth with 8-bit stencil: asking for 16 allocates
    // that too, while depth() still answers 16.
    if (_depthBits > 0) {
        glGenRenderbuffers(1, &_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
    }
    return true;
}

void RenderTexture::DiscardContents() {
    if (!_framebuffer) return;
    const GLenum colour = GL_COLOR_ATTACHMENT0, depthStencil = GL_DEPTH_STENCIL_ATTACHMENT;
    const GLenum attachments[] = {colour, depthStencil};
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glInvalidateFramebuffer(GL_FRAMEBUFFER, _depthBuffer ? 2 : 1, attachments);
    Gpu& gpu = Gpu::Instance();
    // Invalidation works on the bound framebuffer, so the one in use before must be bound again. A
    // null target means the screen, which is a RenderTexture with its own framebuffer here.
    RenderTexture* bound = gpu.target() ? gpu.target() : gpu.screen();
    glBindFramebuffer(GL_FRAMEBUFFER, bound->framebuffer());
}

bool RenderTexture::SupportsFormat(RenderTextureFormat format) {
    if (!Known(format) || !Gpu::Instance().Ready()) return false;
    // An empty slot means not asked yet, so a "no" is remembered as well as a "yes". The early
    // return above keeps the index in range and stores nothing when there is no context.
    static std::optional<bool> answers[static_cast<std::size_t>(RenderTextureFormat::Depth) + 1];
    auto& answer = answers[static_cast<std::size_t>(format)];
    if (!answer) {
        const Storage storage = StorageOf(format);
        GLuint texture = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, storage.internal, 4, 4, 0, storage.format, storage.type, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const bool depth = format == RenderTextureFormat::Depth;
        glFramebufferTexture2D(GL_FRAMEBUFFER, depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                               GL_TEXTURE_2D, texture, 0);
        answer = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        Gpu& gpu = Gpu::Instance();
        RenderTexture* bound = gpu.target() ? gpu.target() : gpu.screen();
        glBindFramebuffer(GL_FRAMEBUFFER, bound->framebuffer());
    }
    return *answer;
}

void RenderTexture::Release() {
    if (!_framebuffer) return;
    glDeleteFramebuffers(1, &_framebuffer);
    glDeleteTextures(1, &_texture);
    if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
    // Zeroed names let the next Create start afresh with the size and format kept in the object.
    _framebuffer = _texture = _depthBuffer = 0;
}

std::uint32_t RenderTexture::Bind() {
    if (!Create()) return 0;
    // Runs at each bind, so that sampling settings changed after creation still reach the texture.
    ApplySampling(_texture);
    return _texture;
}

void RenderTexture::OnDestroyObject() {
    // The target goes back to the screen before the framebuffer is deleted, so that later draws
    // are not sent to one that is gone.
    if (Gpu::Instance().target() == this) Gpu::Instance().SetTarget(nullptr);
    Release();
}

// Reuse needs the same width, height, depth bits and format; a waiting ARGB32 texture does not
// serve a request for Default. A reused texture still holds what was last drawn in it, as nothing
// here clears it.
RenderTexture* RenderTexture::GetTemporary(std::int32_t width, std::int32_t height, std::int32_t depthBits,
                                           RenderTextureFormat format) {
    std::erase_if(pool, [](const Ref<RenderTexture>& r) { return !r; });
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if ((*it)->width() == width && (*it)->height() == height && (*it)->depth() == depthBits &&
            (*it)->format() == format) {
            RenderTexture* found = it->Get();
            pool.erase(it);
            return found;
        }
    return Object::New<RenderTexture>(width, height, depthBits, format);
}

// The GL objects are kept, which spares the next matching GetTemporary from making them. A texture
// that is no longer alive is not pooled.
void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (Object::IsAlive(texture)) pool.emplace_back(texture);
}

RenderTexture* RenderTexture::active() {
    return Gpu::Instance().target();
}
void RenderTexture::set_active(RenderTexture* texture) {
    Gpu::Instance().SetTarget(texture);
}

}  // namespace Tessel
