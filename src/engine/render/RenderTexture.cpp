#include "engine/render/RenderTexture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "engine/render/Gpu.h"

namespace Tessel {

namespace {
std::vector<Ref<RenderTexture>> pool;
}  // namespace

RenderTexture::RenderTexture(std::int32_t width, std::int32_t height, std::int32_t depthBits) : _depthBits(depthBits) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw ArgumentError("a render texture of " + std::to_string(width) + " x " + std::to_string(height));
    _width = width;
    _height = height;
}

bool RenderTexture::Create() {
    if (_framebuffer) return true;
    if (!Gpu::Instance().Ready()) return false;
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    _samplingDirty = true;
    ApplySampling(_texture);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    if (_depthBits > 0) {
        glGenRenderbuffers(1, &_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
    }
    return true;
}

void RenderTexture::Release() {
    if (!_framebuffer) return;
    glDeleteFramebuffers(1, &_framebuffer);
    glDeleteTextures(1, &_texture);
    if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
    _framebuffer = _texture = _depthBuffer = 0;
}

std::uint32_t RenderTexture::Bind() {
    if (!Create()) return 0;
    ApplySampling(_texture);
    return _texture;
}

void RenderTexture::OnDestroyObject() {
    if (Gpu::Instance().target() == this) Gpu::Instance().SetTarget(nullptr);
    Release();
}

RenderTexture* RenderTexture::GetTemporary(std::int32_t width, std::int32_t height, std::int32_t depthBits) {
    std::erase_if(pool, [](const Ref<RenderTexture>& r) { return !r; });
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if ((*it)->width() == width && (*it)->height() == height && (*it)->depth() == depthBits) {
            RenderTexture* found = it->Get();
            pool.erase(it);
            return found;
        }
    return Object::New<RenderTexture>(width, height, depthBits);
}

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
