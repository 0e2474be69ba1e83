// Top and bottom triangles: two triangles grow from the y = 0 and y = 1 edges, apex at distance p from
// the edge on the vertical middle line, base on the edge from 0.5 - p to 0.5 + p; input 1 inside, slanted
// edges soft.
const float kSoftness = 0.005;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float fromMiddle = abs(uv.x - 0.5);
    float bottom = p - (uv.y + fromMiddle);
    float top = p - (1.0 - uv.y + fromMiddle);
    // The soft band lies just outside the edges, so that the two triangles cover the picture at p = 1;
    // before they start there is nothing to soften.
    float inside = p > 0.0 ? smoothstep(-kSoftness, 0.0, max(bottom, top)) : 0.0;
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), inside);
}
