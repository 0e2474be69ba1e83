// Leaf: a leaf-shaped region grows from the centre with scale 10 x p^3.5 and shows input 1, input 0
// outside. Its outline in polar form is 0.18 (1 + sin o)(1 + 0.9 cos 8o)(1 + 0.1 cos 24o)(0.9 +
// 0.05 cos 200o) about a point 0.35 (in scaled units) below the centre.
const float kGrowth = 10.0;
const float kPower = 3.5;
const float kLowered = 0.35;

float leafRadius(float o) {
    return 0.18 * (1.0 + sin(o)) * (1.0 + 0.9 * cos(8.0 * o)) * (1.0 + 0.1 * cos(24.0 * o)) *
           (0.9 + 0.05 * cos(200.0 * o));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float scale = kGrowth * pow(iProgress, kPower);
    bool inLeaf = false;
    if (scale > 0.0) {
        vec2 v = (uv - 0.5) / scale + vec2(0.0, kLowered);
        inLeaf = length(v) < leafRadius(atan(v.y, v.x));
    }
    fragColor = inLeaf ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
