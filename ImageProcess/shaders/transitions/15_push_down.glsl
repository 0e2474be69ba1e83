// Push down: input 1 pushes input 0 toward y = 0. The picture moves by p in y: input 0 where the moved
// point is still inside it, input 1 (wrapped) elsewhere; hard edge.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 moved = uv + vec2(0.0, iProgress);
    fragColor = moved.y < 1.0 ? texture(iChannel[0], moved) : texture(iChannel[1], vec2(moved.x, moved.y - 1.0));
}
