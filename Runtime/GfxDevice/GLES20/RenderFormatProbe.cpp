/*
 * Finds out whether a colour format can be rendered to, by attaching an 8 by 8 texture and a depth
 * buffer to a private framebuffer and checking completeness. The constructor binds that
 * framebuffer, Test relies on it staying bound, and the destructor restores the earlier bindings.
 */
#include "Runtime/GfxDevice/GLES20/RenderFormatProbe.h"

#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"

RenderFormatProbe::RenderFormatProbe()
{
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_OldFramebuffer));
    GLES_CHK(glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_OldRenderbuffer));
    GLES_CHK(glGenFramebuffers(1, &m_Framebuffer));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer));
    GLES_CHK(glGenRenderbuffers(1, &m_Renderbuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer));
    // The size equals that of the texture in Test, since ES 2.0 requires attachments of equal
    // dimensions.
    GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8));
    GLES_CHK(glGenTextures(1, &m_Texture));
}

bool RenderFormatProbe::Test(uint32_t internalFormat, uint32_t format, uint32_t type)
{
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, m_Texture));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    // Only level 0 is defined, while GL's default minifying filter expects mipmaps.
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    // A format the driver does not know is an answer, not a fault: its error is drained.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 8, 8, 0, format, type, nullptr);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffer));
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves the active unit with no 2D texture; the earlier binding is not restored.
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    return status == GL_FRAMEBUFFER_COMPLETE;
}

RenderFormatProbe::~RenderFormatProbe()
{
    // Attachments are removed and the old framebuffer is bound again before the probe's own
    // objects are deleted.
    GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_OldFramebuffer)));
    GLES_CHK(glDeleteFramebuffers(1, &m_Framebuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, GLuint(m_OldRenderbuffer)));
    GLES_CHK(glDeleteRenderbuffers(1, &m_Renderbuffer));
    GLES_CHK(glDeleteTextures(1, &m_Texture));
}
