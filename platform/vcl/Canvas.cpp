/*
 * Paints through the handle's QPainter, and does nothing when there is none.
 */
#include "vcl/Canvas.h"

#include <QPainter>

void TCanvas::FillRect(const TRect& rect)
{
    if (!m_handle || !m_handle->painter)
        return;
    m_handle->painter->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ColorToQColor(Brush.Color));
}
