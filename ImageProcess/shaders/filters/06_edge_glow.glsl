// Edge glow: Sobel gradients of the colour's length (step 1/512 of the picture) glow over a dimmed copy.
float lum(vec2 p) { return length(texture(iChannel[0], p).rgb); }

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float s = 1.0 / 512.0;
    float tl = lum(uv + vec2(-s, -s)), t = lum(uv + vec2(0.0, -s)), tr = lum(uv + vec2(s, -s));
    float l = lum(uv + vec2(-s, 0.0)), r = lum(uv + vec2(s, 0.0));
    float bl = lum(uv + vec2(-s, s)), b = lum(uv + vec2(0.0, s)), br = lum(uv + vec2(s, s));
    float gx = (tr + 2.0 * r + br) - (tl + 2.0 * l + bl);
    float gy = (bl + 2.0 * b + br) - (tl + 2.0 * t + tr);
    float g = sqrt(gx * gx * gx * gx + gy * gy * gy * gy);
    fragColor = 0.2 * texture(iChannel[0], uv) + 0.5 * vec4(g);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
