// MyFilter_LayerAlpha: one alpha for a whole layer.
#include "bundle/tools/MyFilter_LayerAlpha.h"

MyFilter_LayerAlpha::MyFilter_LayerAlpha(double alpha) : ShaderFilter(MyFilter_LayerAlphaEffect::program()) {
    setAlpha(alpha);
}

void MyFilter_LayerAlpha::setAlpha(double a) {
    effect_.setAlpha(a);
    effect_.upload(*this);
}
